#pragma once

#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"
#include "importexport/import_collection.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace iw
{

struct Session;

// The "Import Collection" form: which column of the file each field is read
// from (first guessed from the headers), the grade of rows without one, and
// a preview of every row, those the import would refuse with the reason.
// Import adds the rest in one transaction.
class ImportForm : public QDialog
{
    Q_OBJECT
public:
    ImportForm(Session& session, CsvTable table, const QString& fileName,
               QWidget* parent = nullptr);

    QComboBox* fieldColumn(IssueField field) const { return m_columns.at(int(field)); }
    QComboBox* IcbxGrade = nullptr;
    QTableWidget* IdgPreview = nullptr;
    QLabel* IlblSummary = nullptr;
    QPushButton* IbtnImport = nullptr;
    QPushButton* IbtnCancel = nullptr;

    ColumnMapping mapping() const;
    ImportOptions options() const;
    const ImportReport& preview() const { return m_preview; }
    // The import has been stored.
    bool imported() const { return m_imported; }

private:
    void refreshPreview();
    void runImport();

    Session& m_session;
    CsvTable m_table;
    std::array<QComboBox*, IssueFieldCount> m_columns{};
    ImportReport m_preview;
    bool m_imported = false;
};

// File > Import Collection...: asks for the CSV file, reads it and shows the
// form. True when issues were imported (the pages show the library anew).
bool ImportCollection(Session& session, QWidget* parent);

} // namespace iw
