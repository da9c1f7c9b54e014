# Installs the build into a fresh prefix and checks what is where.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

# expect(<if() condition words...> MESSAGE <text>)
function(expect)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "MESSAGE" "")
  if(NOT (${arg_UNPARSED_ARGUMENTS}))
    message(SEND_ERROR "${arg_MESSAGE}")
  endif()
endfunction()

set(link ${PREFIX}/bin/inkwarden)
expect(IS_SYMLINK ${link} MESSAGE "bin/inkwarden is not a link")
file(REAL_PATH ${link} program)
get_filename_component(folder ${program} DIRECTORY)
expect(EXISTS ${program} MESSAGE "the link leads nowhere: ${program}")
foreach(name st007.ace Inkwar~1.HLP collection_issues.rpt rau01.rpt wish_list.rpt)
  expect(EXISTS ${folder}/${name} MESSAGE "${name} is not beside the program in ${folder}")
endforeach()
# The program's folder is only read.
file(GLOB written ${folder}/*.iwl ${folder}/backups)
expect(NOT written MESSAGE "the program's folder holds libraries or backups")

set(desktop ${PREFIX}/share/applications/inkwarden.desktop)
file(READ ${desktop} entry)
foreach(line "Exec=inkwarden %f" "Icon=inkwarden" "Categories=Office;Database;Qt;"
             "MimeType=application/x-inkwarden-library;")
  string(FIND "${entry}" "${line}" at)
  expect(at GREATER -1 MESSAGE "the menu entry lacks ${line}")
endforeach()
file(READ ${PREFIX}/share/mime/packages/inkwarden.xml mime)
string(FIND "${mime}" "<mime-type type=\"application/x-inkwarden-library\">" at)
expect(at GREATER -1 MESSAGE "the file type is not application/x-inkwarden-library")
string(FIND "${mime}" "<glob pattern=\"*.iwl\"/>" at)
expect(at GREATER -1 MESSAGE "the file type does not name *.iwl")

expect(EXISTS ${PREFIX}/share/icons/hicolor/scalable/apps/inkwarden.svg MESSAGE "no scalable icon")
foreach(size 16 32 48 256)
  expect(EXISTS ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/inkwarden.png
         MESSAGE "no ${size}x${size} icon")
endforeach()

# The validator is one of the packages scripts/install-deps installs: a
# machine without it fails here rather than pass an entry nobody checked.
find_program(validate desktop-file-validate)
if(NOT validate)
  message(FATAL_ERROR "desktop-file-validate is missing (Debian package desktop-file-utils)")
endif()
execute_process(COMMAND ${validate} ${desktop} RESULT_VARIABLE invalid OUTPUT_VARIABLE said
  ERROR_VARIABLE said)
expect(invalid EQUAL 0 MESSAGE "desktop-file-validate refuses the menu entry: ${said}")
find_program(xmllint xmllint)
if(xmllint)
  execute_process(COMMAND ${xmllint} --noout ${PREFIX}/share/mime/packages/inkwarden.xml
    RESULT_VARIABLE invalid)
  expect(NOT invalid MESSAGE "the file type's XML is not well formed")
endif()
