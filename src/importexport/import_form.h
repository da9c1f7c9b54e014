#pragma once

#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"
#include "importexport/import_collection.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <memory>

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
//
// The preview reads the file at once; the library's part runs a slice at a
// time between events, so that a large file leaves the form usable while it
// is checked. That part adds the rows in a transaction left open: Import
// commits it, so no row is added twice; Cancel, closing the form or a picker
// changed rolls it back. Picker changes are gathered for a moment and checked
// once; Import waits for the preview of the columns as they are.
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
    // The last finished preview.
    const ImportReport& preview() const { return m_preview; }
    // The preview shows the columns and grade as they are picked now.
    bool previewFinished() const { return m_previewFinished; }
    // The import has been stored.
    bool imported() const { return m_imported; }

    // How long picker changes are gathered before the preview runs again.
    static constexpr int GatherMs = 250;
    // How long one slice of the library's part may hold the form; at 0 each
    // slice takes the fewest rows.
    void setPreviewSlice(qint64 ms) { m_sliceMs = ms; }

protected:
    void done(int result) override;

private:
    void previewOutdated();
    void startPreview();
    void continuePreview();
    void stopPreview();
    void showLibraryFailure(const QString& description);
    void runImport();

    Session& m_session;
    CsvTable m_table;
    std::array<QComboBox*, IssueFieldCount> m_columns{};
    ImportReport m_preview;
    bool m_previewFinished = false;
    std::unique_ptr<ImportRun> m_run;
    QTimer m_gather;   // picker changes, gathered
    QTimer m_nextStep; // the next slice of the library's part
    qint64 m_sliceMs = 60;
    bool m_imported = false;
};

// File > Import Collection...: asks for the CSV file, reads it and shows the
// form. True when issues were imported (the pages show the library anew).
bool ImportCollection(Session& session, QWidget* parent);

} // namespace iw
