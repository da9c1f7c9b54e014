#include "importexport/import_form.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/prompter.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "shell/window_helpers.h"
#include "widgets/busy_cursor.h"

#include <QColor>
#include <QComboBox>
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

ImportForm::ImportForm(Session& session, CsvTable table, const QString& fileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_session(session), m_table(std::move(table))
{
    setObjectName(QStringLiteral("ImportForm"));
    setHelpTopic(this, HelpTopic::ImportExport);
    setWindowTitle(QStringLiteral("Import Collection"));
    setModal(true);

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
    QStringList choices{QStringLiteral("(none)")};
    for (int c = 0; c < m_table.headers.size(); ++c) {
        const QString header = m_table.headers.at(c).trimmed();
        choices << (header.isEmpty() ? QStringLiteral("Column %1").arg(c + 1) : header);
    }
    const ColumnMapping guessed = guessMapping(m_table.headers);
    constexpr int PerColumn = (IssueFieldCount + 2) / 3;
    for (int f = 0; f < IssueFieldCount; ++f) {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("IcbxField%1").arg(f));
        box->addItems(choices);
        box->setCurrentIndex(guessed.columns.at(f) + 1);
        box->setMinimumContentsLength(12);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* label = new QLabel(fieldHeader(IssueField(f)));
        label->setBuddy(box);
        box->setAccessibleName(label->text());
        grid->addWidget(label, f % PerColumn, 2 * (f / PerColumn));
        grid->addWidget(box, f % PerColumn, 2 * (f / PerColumn) + 1);
        m_columns[f] = box;
        connect(box, &QComboBox::currentIndexChanged, this, &ImportForm::refreshPreview);
    }

    IcbxGrade = new QComboBox;
    IcbxGrade->setObjectName(QStringLiteral("IcbxGrade"));
    IcbxGrade->addItem(QStringLiteral("are refused"));
    for (const QString& grade : gradeNames())
        IcbxGrade->addItem(QStringLiteral("are graded ") + grade);
    auto* gradeLabel = new QLabel(QStringLiteral("Rows without a &Condition"));
    gradeLabel->setBuddy(IcbxGrade);
    connect(IcbxGrade, &QComboBox::currentIndexChanged, this, &ImportForm::refreshPreview);

    IdgPreview = new QTableWidget(0, 4);
    IdgPreview->setObjectName(QStringLiteral("IdgPreview"));
    IdgPreview->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Series"),
                                           QStringLiteral("Issue"), QStringLiteral("Result")});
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
    connect(IbtnImport, &QPushButton::clicked, this, &ImportForm::runImport);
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

    refreshPreview();
}

ColumnMapping ImportForm::mapping() const
{
    ColumnMapping mapping;
    for (int f = 0; f < IssueFieldCount; ++f)
        mapping.columns[f] = m_columns[f]->currentIndex() - 1;
    return mapping;
}

ImportOptions ImportForm::options() const
{
    ImportOptions options;
    if (IcbxGrade->currentIndex() > 0)
        options.gradeWhenEmpty = quint8(IcbxGrade->currentIndex() - 1);
    return options;
}

void ImportForm::refreshPreview()
{
    if (!IdgPreview || !IcbxGrade || !IbtnImport)
        return; // still being built
    BusyCursor busy;
    try {
        m_preview = importCollection(m_session.library, m_session.state, m_table, mapping(),
                                     options(), false);
    } catch (const DbError& error) {
        m_preview = ImportReport{};
        IlblSummary->setText(QStringLiteral("The library cannot be read: ") + error.description());
        IdgPreview->setRowCount(0);
        IbtnImport->setEnabled(false);
        return;
    }
    IdgPreview->setRowCount(int(m_preview.rows.size()));
    const QColor refusedShade(255, 225, 225);
    for (int r = 0; r < m_preview.rows.size(); ++r) {
        const RowVerdict& row = m_preview.rows.at(r);
        const QStringList cells = {QString::number(row.line), row.series, row.issue,
                                   outcomeText(row)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (row.outcome == RowOutcome::Refused)
                item->setBackground(refusedShade);
            if (c == 3)
                item->setToolTip(cells.at(c));
            IdgPreview->setItem(r, c, item);
        }
    }
    IdgPreview->resizeColumnsToContents();
    IlblSummary->setText(QStringLiteral("Issues to add: %1. Copies to count again: %2. Rows "
                                        "refused: %3.")
                             .arg(m_preview.added)
                             .arg(m_preview.copiesAdded)
                             .arg(m_preview.refused));
    IbtnImport->setEnabled(m_preview.added + m_preview.copiesAdded > 0);
}

void ImportForm::runImport()
{
    ImportReport report;
    try {
        BusyCursor busy;
        report = importCollection(m_session.library, m_session.state, m_table, mapping(), options(),
                                  true);
    } catch (const DbError& error) {
        m_session.prompter.inform(QStringLiteral("The import failed and nothing was added: ") +
                                      error.description(),
                                  BoxTitle::Error, MessageIcon::Warning);
        refreshPreview();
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
    if (session.library.isReadOnly()) {
        session.prompter.inform(LibraryDatabase::readOnlyText(session.library.path()),
                                BoxTitle::App, MessageIcon::Warning);
        return false;
    }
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
    if (!anyRow) {
        session.prompter.inform(
            QStringLiteral("The file ''%1'' holds no rows under its headers.").arg(name),
            BoxTitle::App, MessageIcon::Information);
        return false;
    }
    ImportForm form(session, *table, name, parent);
    form.exec();
    return form.imported();
}

} // namespace iw
