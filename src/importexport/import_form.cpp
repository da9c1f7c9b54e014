/*
 * A modal dialog in which the user maps the file's columns to issue fields, chooses what happens
 * to rows without a Condition, watches a preview and then imports. Any change to a picker drops
 * the current preview and restarts a single-shot gathering timer. When the timer fires,
 * startPreview reads every row, fills the table and opens an ImportRun, and continuePreview steps
 * the run in time slices, each slice scheduled by a zero-interval timer, writing each verdict into
 * the Result column. A finished run stays open and uncommitted: Import commits it, and stopPreview
 * drops it, which rolls it back. ImportCollection picks a file, reads it and shows the form only
 * when the file has a non-blank row.
 */
#include "importexport/import_form.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/prompter.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "widgets/busy_cursor.h"
#include "widgets/cover_image.h"
#include "widgets/guarded_action.h"
#include "widgets/window_helpers.h"

#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace iw
{

namespace
{

QPushButton* button(const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Enter presses the focused button; the form has no default button, so
    // that Enter in a picker never starts the import.
    b->setAutoDefault(true);
    return b;
}

// The order of the preview table's columns and of the cells array built in startPreview.
enum PreviewColumn { LineColumn, SeriesColumn, TypeColumn, IssueColumn, ResultColumn };

// Rows the library has yet to see, and rows the library takes between two
// looks at the clock.
const QString Checking = QStringLiteral("...");
constexpr int RowsPerClockCheck = 50;

// Refused falls through the switch to the text that carries the reason.
QString outcomeText(const RowVerdict& row)
{
    switch (row.outcome) {
    case RowOutcome::Added:
        return QStringLiteral("Added");
    case RowOutcome::CopiesAdded:
        return QStringLiteral("Counted as another copy");
    case RowOutcome::Refused:
        break;
    }
    return QStringLiteral("Refused: ") + row.reason;
}

} // namespace

// The window flags give a title bar, a system menu and a close button only.
ImportForm::ImportForm(Session& session, CsvTable table, const QString& fileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_session(session), m_table(std::move(table))
{
    setObjectName(QStringLiteral("ImportForm"));
    setHelpTopic(this, HelpTopic::ImportExport);
    setWindowTitle(QStringLiteral("Import Collection"));
    setModal(true);

    // Blank rows are not counted, matching the rows that readImportRows keeps.
    qsizetype rows = 0;
    for (const CsvRecord& row : m_table.rows)
        rows += row.isBlank() ? 0 : 1;
    auto* file =
        new QLabel(QStringLiteral("File: %1 (%2 rows, %3-separated)")
                       .arg(fileName)
                       .arg(rows)
                       .arg(m_table.delimiter == QLatin1Char(';') ? QStringLiteral("semicolon")
                                                                  : QStringLiteral("comma")));
    file->setObjectName(QStringLiteral("IlblFile"));

    // One picker per field, in three columns: every field in sight at once.
    auto* fields = new QGroupBox(QStringLiteral("Columns of the file"));
    auto* grid = new QGridLayout(fields);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // Choice 0 is "(none)", so choice c + 1 is column c. An empty header is shown by its position
    // counted from 1, for example "Column 3".
    QStringList choices{QStringLiteral("(none)")};
    for (int c = 0; c < m_table.headers.size(); ++c) {
        const QString header = m_table.headers.at(c).trimmed();
        choices << (header.isEmpty() ? QStringLiteral("Column %1").arg(c + 1) : header);
    }
    const ColumnMapping guessed = guessMapping(m_table.headers);
    // Rounds up so that three grid columns hold every field. With 31 fields, for instance, there
    // are 11 per column, and field 12 goes to row 1, with its label in grid column 2 and its
    // picker in grid column 3.
    constexpr int PerColumn = (IssueFieldCount + 2) / 3;
    for (int f = 0; f < IssueFieldCount; ++f) {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("IcbxField%1").arg(f));
        box->addItems(choices);
        // A guessed column of -1 selects "(none)". The signal is connected only after this, so the
        // guess does not mark the preview outdated.
        box->setCurrentIndex(guessed.columns.at(f) + 1);
        box->setMinimumContentsLength(12);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* label = new QLabel(fieldHeader(IssueField(f)));
        label->setBuddy(box);
        box->setAccessibleName(label->text());
        grid->addWidget(label, f % PerColumn, 2 * (f / PerColumn));
        grid->addWidget(box, f % PerColumn, 2 * (f / PerColumn) + 1);
        m_columns[f] = box;
        connectAction(box, &QComboBox::currentIndexChanged, this, m_session.prompter,
                      &ImportForm::previewOutdated);
    }

    // Item 0 refuses such rows, and item g + 1 gives grade g. options() reads the picker with the
    // same offset.
    IcbxGrade = new QComboBox;
    IcbxGrade->setObjectName(QStringLiteral("IcbxGrade"));
    IcbxGrade->addItem(QStringLiteral("are refused"));
    for (const QString& grade : gradeNames())
        IcbxGrade->addItem(QStringLiteral("are graded ") + grade);
    auto* gradeLabel = new QLabel(QStringLiteral("Rows &without a Condition"));
    gradeLabel->setBuddy(IcbxGrade);
    connectAction(IcbxGrade, &QComboBox::currentIndexChanged, this, m_session.prompter,
                  &ImportForm::previewOutdated);

    IdgPreview = new QTableWidget(0, 5);
    IdgPreview->setObjectName(QStringLiteral("IdgPreview"));
    IdgPreview->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Series"),
                                           QStringLiteral("Series Type"), QStringLiteral("Issue"),
                                           QStringLiteral("Result")});
    IdgPreview->verticalHeader()->hide();
    IdgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    IdgPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    IdgPreview->horizontalHeader()->setStretchLastSection(true);
    IdgPreview->setWordWrap(false);
    IdgPreview->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    IlblSummary = new QLabel;
    IlblSummary->setObjectName(QStringLiteral("IlblSummary"));

    IbtnImport = button(QStringLiteral("&Import"), QStringLiteral("IbtnImport"));
    IbtnCancel = button(QStringLiteral("&Cancel"), QStringLiteral("IbtnCancel"));
    connectAction(IbtnImport, &QPushButton::clicked, this, m_session.prompter,
                  &ImportForm::runImport);
    connect(IbtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* gradeRow = new QHBoxLayout;
    gradeRow->addWidget(gradeLabel);
    gradeRow->addWidget(IcbxGrade);
    gradeRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(IlblSummary, 1);
    buttons->addWidget(IbtnImport);
    buttons->addWidget(IbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addWidget(fields);
    layout->addLayout(gradeRow);
    layout->addWidget(IdgPreview, 1);
    layout->addLayout(buttons);
    resizeWithinScreen(this, {900, 680});

    // Changes made in quick succession restart this single-shot timer, so only one preview starts,
    // GatherMs after the last change.
    m_gather.setSingleShot(true);
    m_gather.setInterval(GatherMs);
    connectAction(&m_gather, &QTimer::timeout, this, m_session.prompter, &ImportForm::startPreview);
    m_nextStep.setSingleShot(true);
    // A zero interval lets pending events, such as clicks and picker changes, be handled between
    // two slices.
    m_nextStep.setInterval(0);
    connectAction(&m_nextStep, &QTimer::timeout, this, m_session.prompter,
                  &ImportForm::continuePreview);
    startPreview();
}

ColumnMapping ImportForm::mapping() const
{
    ColumnMapping mapping;
    // Index 0, "(none)", becomes -1, the unmapped column.
    for (int f = 0; f < IssueFieldCount; ++f)
        mapping.columns[f] = m_columns[f]->currentIndex() - 1;
    return mapping;
}

ImportOptions ImportForm::options() const
{
    ImportOptions options;
    // The grade is the name's position in gradeNames, one less than the item's index.
    if (IcbxGrade->currentIndex() > 0)
        options.gradeWhenEmpty = quint8(IcbxGrade->currentIndex() - 1);
    options.coverReader = loadCoverFile;
    return options;
}

// What the preview shows no longer matches the pickers: nothing may be
// imported until it does.
void ImportForm::previewOutdated()
{
    if (!IdgPreview || !IcbxGrade || !IbtnImport)
        return; // still being built
    stopPreview();
    IbtnImport->setEnabled(false);
    IlblSummary->setText(QStringLiteral("Reading the rows..."));
    m_gather.start();
}

// The reading of every row is shown at once; the library's verdicts follow
// slice by slice.
void ImportForm::startPreview()
{
    // The old run is destroyed first, so its rolled-back transaction ends before the new run
    // begins its own.
    stopPreview();
    IbtnImport->setEnabled(false);
    // Reading a large file and filling the table holds the form a moment.
    const BusyCursor busy;
    const QList<ReadRow> rows = readImportRows(m_table, mapping(), options());
    IdgPreview->setUpdatesEnabled(false);
    IdgPreview->clearContents();
    IdgPreview->setRowCount(int(rows.size()));
    const QColor refusedShade(255, 225, 225);
    for (int r = 0; r < rows.size(); ++r) {
        const RowVerdict& row = rows.at(r).verdict;
        // A row with no issue was refused while being read. Its verdict is final and shaded now,
        // while the rest show "..." until the library has checked them.
        const bool refused = !rows.at(r).issue;
        const QString cells[] = {QString::number(row.line), row.series, row.type, row.issue,
                                 refused ? outcomeText(row) : Checking};
        for (int c = LineColumn; c <= ResultColumn; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (refused)
                item->setBackground(refusedShade);
            IdgPreview->setItem(r, c, item);
        }
        if (refused)
            IdgPreview->item(r, ResultColumn)->setToolTip(cells[ResultColumn]);
    }
    IdgPreview->resizeColumnsToContents();
    IdgPreview->setUpdatesEnabled(true);
    try {
        // On failure the table keeps the readings, but showLibraryFailure empties it and disables
        // Import.
        m_run = std::make_unique<ImportRun>(m_session.library, m_session.state, rows,
                                            options().coverReader);
    } catch (const DbError& error) {
        showLibraryFailure(error.description());
        return;
    }
    continuePreview();
}

void ImportForm::continuePreview()
{
    if (!m_run)
        return;
    // Only the rows taken in this slice are repainted below.
    const qsizetype from = m_run->rowsTaken();
    QElapsedTimer slice;
    slice.start();
    try {
        // The clock is checked only after every 50 rows, so a slice can run past m_sliceMs by one
        // batch of rows.
        while (!m_run->step(RowsPerClockCheck) && slice.elapsed() < m_sliceMs) {
        }
    } catch (const DbError& error) {
        showLibraryFailure(error.description());
        return;
    }
    const ImportReport& report = m_run->report();
    const QColor refusedShade(255, 225, 225);
    for (qsizetype r = from; r < m_run->rowsTaken(); ++r) {
        const RowVerdict& row = report.rows.at(r);
        QTableWidgetItem* result = IdgPreview->item(int(r), ResultColumn);
        result->setText(outcomeText(row));
        if (row.outcome == RowOutcome::Refused) {
            result->setToolTip(result->text());
            for (int c = LineColumn; c <= ResultColumn; ++c)
                IdgPreview->item(int(r), c)->setBackground(refusedShade);
        }
    }
    // The next slice is scheduled through the timer rather than called directly, so the form can
    // handle events in between.
    if (!m_run->finished()) {
        // A large file: the form stays usable while the rest is checked.
        setCursor(Qt::BusyCursor);
        IlblSummary->setText(QStringLiteral("Checking the rows against the library: %1 of %2...")
                                 .arg(m_run->rowsTaken())
                                 .arg(m_run->rowCount()));
        m_nextStep.start();
        return;
    }
    // The run stays open, its adds uncommitted: Import commits them, and
    // anything else (Cancel, closing, a picker changed) rolls them back. The
    // form is modal, so nothing else writes meanwhile.
    m_preview = report;
    unsetCursor();
    m_previewFinished = true;
    IlblSummary->setText(QStringLiteral("Issues to add: %1. Copies to count again: %2. Rows "
                                        "refused: %3.")
                             .arg(m_preview.added)
                             .arg(m_preview.copiesAdded)
                             .arg(m_preview.refused));
    // A preview in which every row is refused cannot be imported.
    IbtnImport->setEnabled(m_preview.added + m_preview.copiesAdded > 0);
}

// Drops a preview, under way or finished; its changes are rolled back.
void ImportForm::stopPreview()
{
    // Both timers stop, so a pending slice cannot fire. continuePreview also returns when m_run is
    // null.
    m_gather.stop();
    m_nextStep.stop();
    m_run.reset();
    m_previewFinished = false;
    unsetCursor();
}

void ImportForm::showLibraryFailure(const QString& description)
{
    stopPreview();
    m_preview = ImportReport{};
    IlblSummary->setText(QStringLiteral("The library cannot be read: ") + description);
    IdgPreview->setRowCount(0);
    IbtnImport->setEnabled(false);
}

void ImportForm::done(int result)
{
    stopPreview();
    QDialog::done(result);
}

void ImportForm::runImport()
{
    // Import is enabled only after a finished preview, but a click can arrive after a picker
    // change has dropped the run.
    if (!m_previewFinished || !m_run)
        return; // the user has not seen what it would do
    // The preview added every row already: what it showed is what is stored.
    const ImportReport report = m_run->report();
    try {
        BusyCursor busy;
        m_run->commit();
        m_run.reset();
    } catch (const DbError& error) {
        m_session.prompter.inform(QStringLiteral("The import failed and nothing was added: ") +
                                      error.description(),
                                  BoxTitle::Error, MessageIcon::Warning);
        // A new preview is read from the library as it now is, and Import stays disabled until
        // that preview finishes.
        startPreview();
        return;
    }
    m_imported = true;
    m_session.prompter.inform(QStringLiteral("Issues added: %1. Copies counted again: %2. Rows "
                                             "refused: %3.")
                                  .arg(report.added)
                                  .arg(report.copiesAdded)
                                  .arg(report.refused),
                              BoxTitle::App, MessageIcon::Information);
    accept();
}

bool ImportCollection(Session& session, QWidget* parent)
{
    // Returns at once when refusedReadOnly refuses the session.
    if (refusedReadOnly(session))
        return false;
    const QString path = session.prompter.chooseFile(
        QStringLiteral("Import Collection"),
        QStringLiteral("Spreadsheet (CSV) files (*.csv);;All files (*)"), QString());
    if (path.isEmpty())
        return false;
    QString error;
    const auto table = readCsvFile(path, &error);
    if (!table) {
        session.prompter.inform(error, BoxTitle::App, MessageIcon::Warning);
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    bool anyRow = false;
    for (const CsvRecord& row : table->rows)
        anyRow = anyRow || !row.isBlank();
    // A file with only a header row, or only blank rows, never opens the form.
    if (!anyRow) {
        session.prompter.inform(
            QStringLiteral("The file ''%1'' holds no rows under its headers.").arg(name),
            BoxTitle::App, MessageIcon::Information);
        return false;
    }
    ImportForm form(session, *table, name, parent);
    form.exec();
    // True only when the commit in runImport succeeded.
    return form.imported();
}

} // namespace iw
