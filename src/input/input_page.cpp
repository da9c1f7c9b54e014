#include "input/input_page.h"

#include "data/db_error.h"
#include "data/issue_columns.h"
#include "data/lookup_tables.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "input/guest_step.h"
#include "shell/window_helpers.h"
#include "widgets/date_edit.h"
#include "widgets/field_keys.h"
#include "widgets/grade_picker.h"
#include "widgets/guest_rows.h"
#include "widgets/money_edit.h"
#include "widgets/name_field.h"
#include "widgets/name_list.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace iw
{

namespace
{

struct TypeCaptions {
    const char* button;
    const char* help;
    const char* collection;
    const char* input;
};

const std::array<TypeCaptions, 4> typeCaptions = {{
    {"&Series Issue", "Regular Series Issue", "Series Issue Collection",
     "Series Issue Comic Input"},
    {"A&nnual", "Annual Issues", "Annual Collection", "Annual Comic Input"},
    {"&Trade", "Trade Paperbacks", "Trade Collection", "Trade Comic Input"},
    {"&Misc", "All Miscellaneous Catagories", "Misc. Issues", "Misc Comic Input"},
}};

const QString ValueHelp = QStringLiteral(
    "The current value of the comic.  If none entered the default is the purchase price");

template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A label that names its field, also for screen readers.
QLabel* labelFor(const QString& text, QWidget* field, const QString& name = {})
{
    auto* label = new QLabel(text);
    label->setBuddy(field);
    field->setAccessibleName(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLineEdit* textField(const QString& name, int maxLength = 0, const QString& help = {})
{
    auto* field = named(new QLineEdit, name);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    if (!help.isEmpty())
        field->setToolTip(help);
    return field;
}

QComboBox* comboField(const QString& name)
{
    auto* box = named(new QComboBox, name);
    // Long names must not widen the page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    return box;
}

// The width a button needs for its caption alone; the style's wish for
// buttons of a standard width would not let two stand side by side.
int captionWidth(const QPushButton* button, const QFontMetrics& metrics)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    return metrics.horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) +
           style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
}

// Hidden fields keep their place, so that the form does not shift between types.
void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

InputPage::InputPage(Session& session, QWidget* parent) : WindowPage(parent), m_session(session)
{
    setObjectName(QStringLiteral("InputPage"));
    setHelpTopic(this, HelpTopic::InputPage);
    // Many fields share a small page: a slightly smaller type keeps them readable.
    QFont compact = font();
    compact.setPointSizeF(std::max<qreal>(8.0, compact.pointSizeF() - 1.0));
    setFont(compact);
    buildPage();
    connectFields();
    // Before anything is chosen the page shows the regular series type.
    frCollection->setTitle(QString::fromLatin1(typeCaptions[0].collection));
    frIssue->setTitle(QString::fromLatin1(typeCaptions[0].input));
    for (QWidget* misc : {static_cast<QWidget*>(NcdbCatagory), static_cast<QWidget*>(NlblCatagory),
                          static_cast<QWidget*>(NcdlCatagory)})
        misc->hide();
    FillConditionList(NcdbCondition);
    // The page takes what the main window gives it; the window grows past its
    // usual size only when a large system font needs more than that.
    setMinimumSize(minimumSizeHint());
}

void InputPage::buildPage()
{
    // Series types.
    auto* types = new QGridLayout;
    types->setSpacing(4);
    for (int i = 0; i < 4; ++i) {
        NbtnType[i] = named(new QPushButton(QString::fromLatin1(typeCaptions[i].button)),
                            QStringLiteral("NbtnType%1").arg(i));
        NbtnType[i]->setToolTip(QString::fromLatin1(typeCaptions[i].help));
        NbtnType[i]->setAutoDefault(false);
        types->addWidget(NbtnType[i], i / 2, i % 2);
    }

    // The collection: series of the type and the issues of one series.
    frCollection = named(new QGroupBox, QStringLiteral("frCollection"));
    NcdlCatagory = comboField(QStringLiteral("NcdlCatagory"));
    NcdlCatagory->setAccessibleName(QStringLiteral("Catagory to list"));
    NlbxSeries = named(new QListWidget, QStringLiteral("NlbxSeries"));
    NlbxSeries->setAccessibleName(QStringLiteral("Series"));
    layOutAsNames(NlbxSeries);
    NlbxIssue = named(new QListWidget, QStringLiteral("NlbxIssue"));
    NlbxIssue->setAccessibleName(QStringLiteral("Issues"));
    // Series names can be long: the series list takes the whole width, the
    // issues of the chosen series go below it.
    auto* collection = new QVBoxLayout(frCollection);
    collection->setContentsMargins(6, 4, 6, 6);
    collection->setSpacing(4);
    collection->addWidget(NcdlCatagory);
    collection->addWidget(NlbxSeries, 4);
    collection->addWidget(NlbxIssue, 3);

    NbtnAdd = named(new QPushButton(QStringLiteral("&Add")), QStringLiteral("NbtnAdd"));
    NbtnAdd->setToolTip(QStringLiteral("Add New Series to collection"));
    NbtnClear = named(new QPushButton(QStringLiteral("&Clear")), QStringLiteral("NbtnClear"));
    NbtnClear->setToolTip(QStringLiteral("Clear the Form"));
    NbtnExit = named(new QPushButton(QStringLiteral("&Exit")), QStringLiteral("NbtnExit"));
    NbtnExit->setToolTip(QStringLiteral("Clear the Form"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* button : {NbtnAdd, NbtnClear, NbtnExit}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    // The issue being typed in.
    frIssue = named(new QGroupBox, QStringLiteral("frIssue"));
    NcdbSeries = comboField(QStringLiteral("NcdbSeries"));
    NcdbSeries->setToolTip(QStringLiteral("The name of the Series"));
    NlblSeries = labelFor(QStringLiteral("Series"), NcdbSeries, QStringLiteral("NlblSeries"));
    NtxtSeriesNo = textField(QStringLiteral("NtxtSeriesNo"), issueFieldLength("SeriesNo"),
                             QStringLiteral("Series Number the default is 1"));
    NtxtSeriesNo->setText(QStringLiteral("1"));
    NtxtSeriesNo->setFixedWidth(twipsToPixelsX(510, this));
    NlblSeriesNo =
        labelFor(QStringLiteral("Series No."), NtxtSeriesNo, QStringLiteral("NlblSeriesNo"));
    NcdbPub = comboField(QStringLiteral("NcdbPub"));
    NlblPub = labelFor(QStringLiteral("Publisher"), NcdbPub, QStringLiteral("NlblPub"));
    NtxtIssue = textField(QStringLiteral("NtxtIssue"), issueFieldLength("Issue"),
                          QStringLiteral("Issue number of the comicbook."));
    NtxtIssue->setFixedWidth(twipsToPixelsX(840, this));
    NlblIssue = labelFor(QStringLiteral("Issue#"), NtxtIssue, QStringLiteral("NlblIssue"));
    NtxtIssueNo = textField(QStringLiteral("NtxtIssueNo"), issueFieldLength("Print"),
                            QStringLiteral("Issue Print letter.  A,B,C ect."));
    NtxtIssueNo->setAccessibleName(QStringLiteral("Print letter"));
    NtxtIssueNo->setFixedWidth(twipsToPixelsX(510, this));
    NtxtTitle = textField(QStringLiteral("NtxtTitle"), issueFieldLength("Title"),
                          QStringLiteral("Title of Issue"));
    NlblTitle = labelFor(QStringLiteral("Title"), NtxtTitle, QStringLiteral("NlblTitle"));
    NcdbCatagory = comboField(QStringLiteral("NcdbCatagory"));
    NlblCatagory =
        labelFor(QStringLiteral("Catagory"), NcdbCatagory, QStringLiteral("NlblCatagory"));
    NlblCatagory->setToolTip(QStringLiteral("The Catagory that the comic most fits into"));
    NcdbCatagory->setToolTip(NlblCatagory->toolTip());
    for (QWidget* w : std::initializer_list<QWidget*>{NtxtIssue, NtxtIssueNo, NlblIssue, NtxtTitle,
                                                      NlblTitle, NcdbCatagory, NlblCatagory})
        keepPlaceWhenHidden(w);

    auto* issueNumber = new QHBoxLayout;
    issueNumber->setSpacing(3);
    issueNumber->addWidget(NtxtIssue);
    issueNumber->addWidget(NtxtIssueNo);
    auto* head = new QGridLayout;
    head->setHorizontalSpacing(6);
    head->setVerticalSpacing(4);
    head->addWidget(NlblSeries, 0, 0);
    head->addWidget(NcdbSeries, 0, 1);
    head->addWidget(NlblSeriesNo, 0, 2);
    head->addWidget(NtxtSeriesNo, 0, 3, Qt::AlignLeft);
    head->addWidget(NlblPub, 1, 0);
    head->addWidget(NcdbPub, 1, 1);
    head->addWidget(NlblIssue, 1, 2);
    head->addLayout(issueNumber, 1, 3);
    head->addWidget(NlblTitle, 2, 0);
    head->addWidget(NtxtTitle, 2, 1);
    head->addWidget(NlblCatagory, 2, 2);
    head->addWidget(NcdbCatagory, 2, 3);
    head->setColumnStretch(1, 3);
    head->setColumnStretch(3, 2);

    tabSpecial = named(new QTabWidget, QStringLiteral("tabSpecial"));
    tabSpecial->addTab(buildPriceInformation(), QStringLiteral("Price Information"));
    tabSpecial->addTab(buildCreators(), QStringLiteral("Pencil/Inker/Writer"));
    tabSpecial->addTab(buildGuests(), QStringLiteral("Guest Stars,Villains"));
    // The pages turn with the fields; the bar itself takes no focus.
    tabSpecial->tabBar()->setFocusPolicy(Qt::NoFocus);

    auto* issue = new QVBoxLayout(frIssue);
    // Narrow side margins leave the room the type buttons' captions need.
    issue->setContentsMargins(3, 2, 3, 4);
    issue->setSpacing(4);
    issue->addLayout(head);
    issue->addWidget(tabSpecial, 1);

    // The column is as wide as its two rows of type buttons need, and no
    // narrower than usual.
    int buttonWidth = 0;
    for (QPushButton* type : NbtnType)
        buttonWidth = std::max(buttonWidth, captionWidth(type, fontMetrics()));
    for (QPushButton* type : NbtnType)
        type->setMinimumWidth(buttonWidth);
    auto* leftColumn = new QWidget;
    leftColumn->setFixedWidth(
        std::max(twipsToPixelsX(2130, this), 2 * buttonWidth + types->horizontalSpacing()));
    auto* left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    left->addLayout(types);
    left->addWidget(frCollection, 1);
    left->addLayout(buttons);

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    page->addWidget(leftColumn);
    page->addWidget(frIssue, 1);

    // Typing flows as the form reads: the issue, its three inner pages, the
    // buttons, then the choice of series.
    m_tabOrder = {NcdbSeries,      NtxtSeriesNo,   NcdbPub,         NtxtIssue,     NtxtIssueNo,
                  NtxtTitle,       NcdbCatagory,   NmxDate,         NtxtCopies,    NmbxPrice,
                  NcdbCondition,   NmtValue,       NmbxComicValue,  NcdbLoc,       NtxtComments,
                  NtxtSale,        NmbxSale,       NtxtAutographNo, NmbxAutograph, NcdbCreators[0],
                  NcdbCreators[1], NcdbCreators[2]};
    for (int s = 0; s < 5; ++s)
        m_tabOrder << m_guests->nameField(s);
    m_tabOrder << NbtnAdd << NbtnClear << NbtnExit;
    for (QPushButton* type : NbtnType)
        m_tabOrder << type;
    m_tabOrder << NcdlCatagory << NlbxSeries << NlbxIssue;
    for (int i = 1; i < m_tabOrder.size(); ++i)
        setTabOrder(m_tabOrder.at(i - 1), m_tabOrder.at(i));
}

QWidget* InputPage::buildPriceInformation()
{
    auto* page = new QWidget;
    NmxDate = named(new DateEdit, QStringLiteral("NmxDate"));
    setWhatsThisTopic(NmxDate, HelpTopic::IssueDate);
    NmxDate->setFixedWidth(twipsToPixelsX(840, this));
    NtxtCopies = textField(QStringLiteral("NtxtCopies"), issueFieldLength("Copies"));
    NtxtCopies->setFixedWidth(twipsToPixelsX(840, this));
    NmbxPrice = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmbxPrice"));
    NcdbCondition = comboField(QStringLiteral("NcdbCondition"));
    NmtValue = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmtValue"));
    NmbxComicValue = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmbxComicValue"));
    NcdbLoc = comboField(QStringLiteral("NcdbLoc"));
    NtxtComments = textField(QStringLiteral("NtxtComments"), issueFieldLength("Comments"));
    NtxtSale = textField(QStringLiteral("NtxtSale"), issueFieldLength("Sale"));
    NtxtSale->setText(QStringLiteral("0"));
    NmbxSale = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmbxSale"));
    NtxtAutographNo = textField(QStringLiteral("NtxtAutographNo"), issueFieldLength("Autograph"));
    NtxtAutographNo->setText(QStringLiteral("0"));
    NmbxAutograph = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmbxAutograph"));
    for (QLineEdit* count : {NtxtSale, NtxtAutographNo})
        count->setFixedWidth(twipsToPixelsX(540, this));
    for (MoneyEdit* money : {NmbxPrice, NmtValue, NmbxComicValue})
        money->setMinimumWidth(twipsToPixelsX(900, this));
    for (MoneyEdit* money : {NmbxSale, NmbxAutograph})
        money->setMinimumWidth(twipsToPixelsX(840, this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(labelFor(QStringLiteral("Issue Date"), NmxDate), 0, 0);
    grid->addWidget(NmxDate, 0, 1, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("Total Copies"), NtxtCopies), 0, 2);
    grid->addWidget(NtxtCopies, 0, 3, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("Price Paid"), NmbxPrice), 1, 0);
    grid->addWidget(NmbxPrice, 1, 1);
    grid->addWidget(labelFor(QStringLiteral("Condition"), NcdbCondition), 1, 2);
    grid->addWidget(NcdbCondition, 1, 3);
    QLabel* nearMint = labelFor(QStringLiteral("Near Mint Value"), NmtValue);
    nearMint->setToolTip(ValueHelp);
    grid->addWidget(nearMint, 2, 0);
    grid->addWidget(NmtValue, 2, 1);
    QLabel* value = labelFor(QStringLiteral("Condition Value"), NmbxComicValue);
    value->setToolTip(ValueHelp);
    grid->addWidget(value, 2, 2);
    grid->addWidget(NmbxComicValue, 2, 3);
    grid->addWidget(labelFor(QStringLiteral("Location"), NcdbLoc), 3, 0);
    grid->addWidget(NcdbLoc, 3, 1);
    grid->addWidget(labelFor(QStringLiteral("Comments"), NtxtComments), 3, 2);
    grid->addWidget(NtxtComments, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // A frame per kind of copy: the count above its amount. The two frames
    // stand side by side so the inner page stays short.
    auto countFrame = [](const QString& caption, const QString& countText, QLineEdit* count,
                         const QString& amountText, QLineEdit* amount) {
        auto* frame = new QGroupBox(caption);
        auto* rows = new QGridLayout(frame);
        rows->setContentsMargins(4, 2, 4, 4);
        rows->setHorizontalSpacing(4);
        rows->setVerticalSpacing(3);
        rows->addWidget(labelFor(countText, count), 0, 0);
        rows->addWidget(count, 0, 1, Qt::AlignLeft);
        rows->addWidget(labelFor(amountText, amount), 1, 0);
        rows->addWidget(amount, 1, 1);
        rows->setColumnStretch(1, 1);
        return frame;
    };
    auto* frames = new QHBoxLayout;
    frames->setSpacing(4);
    frames->addWidget(countFrame(QStringLiteral("Sale Info"),
                                 QStringLiteral("# Of Copies For Sale"), NtxtSale,
                                 QStringLiteral("Sale Price"), NmbxSale));
    frames->addWidget(countFrame(QStringLiteral("Autographs"),
                                 QStringLiteral("# Of Autographed Copies"), NtxtAutographNo,
                                 QStringLiteral("Autographed Value"), NmbxAutograph));

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(grid);
    layout->addLayout(frames);
    layout->addStretch(1);
    return page;
}

QWidget* InputPage::buildCreators()
{
    static const std::array<std::pair<const char*, const char*>, 3> roles = {{
        {"Writer", "First and Last name of the Writer"},
        {"Penciller", "First and Last name of the Penciller"},
        {"Inker", "First and Last name of the Inker"},
    }};
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    for (int i = 0; i < 3; ++i) {
        NcdbCreators[i] = comboField(QStringLiteral("NcdbCreators%1").arg(i));
        NcdbCreators[i]->setAccessibleName(QString::fromLatin1(roles[i].first));
        auto* frame = new QGroupBox(QString::fromLatin1(roles[i].first));
        frame->setToolTip(QString::fromLatin1(roles[i].second));
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(6, 2, 6, 4);
        inner->addWidget(NcdbCreators[i]);
        layout->addWidget(frame);
    }
    layout->addStretch(1);
    return page;
}

QWidget* InputPage::buildGuests()
{
    auto* page = new QWidget;
    m_guests = new GuestRows(m_session.state, QStringLiteral("N"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_guests);
    layout->addStretch(1);
    return page;
}

void InputPage::connectFields()
{
    SharedState& state = m_session.state;
    for (int i = 0; i < 4; ++i)
        connect(NbtnType[i], &QPushButton::clicked, this, [this, i] { chooseSeriesType(i); });
    connect(NbtnAdd, &QPushButton::clicked, this, &InputPage::addIssue);
    connect(NbtnClear, &QPushButton::clicked, this, &InputPage::clearInputPage);
    connect(NbtnExit, &QPushButton::clicked, this, &InputPage::exitRequested);

    connect(NlbxSeries, &QListWidget::currentRowChanged, this, [this] {
        m_seriesRowChanged = true;
        seriesListClicked();
    });
    // A click on the series already chosen changes no row, yet it is a click
    // all the same.
    watchEvents(NlbxSeries->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress)
            m_seriesRowChanged = false;
        return false;
    });
    connect(NlbxSeries, &QListWidget::itemClicked, this, [this] {
        if (!m_seriesRowChanged)
            seriesListClicked();
    });
    connect(NlbxSeries, &QListWidget::itemDoubleClicked, this, &InputPage::takeSeriesForInput);
    watchEvents(NlbxSeries, [this](QEvent* event) {
        if (!isEnterKey(event))
            return false;
        takeSeriesForInput();
        return true;
    });
    connect(NcdlCatagory, &QComboBox::currentIndexChanged, this, &InputPage::categoryFilterChosen);

    for (QComboBox* box : {NcdbSeries, NcdbPub, NcdbLoc, NcdbCatagory, NcdbCreators[0],
                           NcdbCreators[1], NcdbCreators[2]}) {
        makeNameField(box, box == NcdbSeries ? MaxSeriesNameLength : MaxNameLength);
        armingKeys(box, state);
    }
    completeOnChange(NcdbSeries, state, true,
                     [this](bool completed) { seriesTextChanged(completed); });
    watchEvents(NcdbSeries, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut && !isPassingFocusChange(event) && !m_quiet) {
            // Tab and Enter (which moves on as Tab does) carry the focus on
            // to the issue; a click elsewhere keeps it where the user put it.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            seriesLeft(reason == Qt::TabFocusReason);
        }
        return false;
    });
    completeOnChange(NcdbPub, state, true);
    for (QComboBox* box :
         {NcdbLoc, NcdbCatagory, NcdbCreators[0], NcdbCreators[1], NcdbCreators[2]})
        completeOnChange(box, state, false);

    armingKeys(NcdbCondition, state);
    connect(NcdbCondition, &QComboBox::currentIndexChanged, this, &InputPage::gradeChosen);

    // Each field knows its column, so that a value the add refuses brings
    // the user back to the field that holds it.
    const std::pair<const char*, QWidget*> entries[] = {{"SeriesNo", NtxtSeriesNo},
                                                        {"Issue", NtxtIssue},
                                                        {"Print", NtxtIssueNo},
                                                        {"Title", NtxtTitle},
                                                        {"Date", NmxDate},
                                                        {"Copies", NtxtCopies},
                                                        {"Cost", NmbxPrice},
                                                        {"NMValue", NmtValue},
                                                        {"Value", NmbxComicValue},
                                                        {"Comments", NtxtComments},
                                                        {"Sale", NtxtSale},
                                                        {"SalePrice", NmbxSale},
                                                        {"Autograph", NtxtAutographNo},
                                                        {"AutographValue", NmbxAutograph}};
    for (const auto& [column, field] : entries)
        setEntryOf(field, QString::fromLatin1(column));

    for (QLineEdit* field : {NtxtSeriesNo, NtxtIssue, NtxtIssueNo, NtxtTitle, NtxtCopies,
                             NtxtComments, NtxtSale, NtxtAutographNo})
        enterMovesOn(field);
    upperCaseOnLeave(NtxtIssueNo);
    for (QLineEdit* money : {NmbxPrice, NmbxComicValue, NmbxSale, NmbxAutograph})
        enterMovesOn(money);
    enterMovesOn(NmtValue, [this] {
        if (NmtValue->text() > QLatin1String("$") && !NcdbCondition->currentText().isEmpty())
            recomputeConditionValue();
    });
    watchEvents(NmtValue, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut && !isPassingFocusChange(event) &&
            !NmtValue->text().isEmpty() && !NcdbCondition->currentText().isEmpty())
            recomputeConditionValue();
        return false;
    });
    enterMovesOn(NmxDate);

    connect(tabSpecial, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_turningPage || !isPageShown())
            return;
        // The user chose the inner page: its first field takes the focus.
        const std::array<QWidget*, 3> first = {NmxDate, NcdbCreators[0], m_guests->nameField(0)};
        if (index >= 0 && index < 3)
            focusField(first[index], Qt::OtherFocusReason);
    });

    connect(m_guests, &GuestRows::touched, this, [this] { m_session.state.GuestsChanged = true; });
    m_guests->setAfterLastRow(NbtnAdd);
    m_guests->setFocusMover(
        [this](QWidget* target, Qt::FocusReason reason) { focusField(target, reason); });
    m_guests->setLeaningLookup([this](const QString& name) -> std::optional<bool> {
        try {
            return CharacterLeaning(m_session.library, name);
        } catch (const DbError&) {
            return std::nullopt; // an unreadable library knows no character
        }
    });
    m_guests->setUnresolvedHandler([this](const QString& name) {
        m_session.prompter.inform(
            QStringLiteral("You need to fill in the Hero/Villain catagory for ''") + name +
                QStringLiteral(" ''."),
            QString(), MessageIcon::None);
    });
}

// ---- page entry and name lists ----------------------------------------------

void InputPage::pageEntered()
{
    // Other pages and forms add names and series too; the lists are read once
    // here, not after each add.
    fillNameLists();
    enterPage();
}

void InputPage::libraryChanged()
{
    // With no library open the lists are emptied, not read.
    fillNameLists();
    if (isPageShown())
        enterPage();
}

void InputPage::enterPage()
{
    setQuiet(true);
    frIssue->hide();
    chooseSeriesType(0);
    frIssue->show();
    m_session.state.GuestsChanged = false;
    focusField(NcdbSeries);
    setQuiet(false);
}

void InputPage::fillNameLists()
{
    // Each list is read on its own: one that cannot be read stays as it was,
    // the others are filled all the same. No library, no names: nothing of a
    // closed library stays on offer.
    const auto fill = [this](const QString& code, const auto& show) {
        if (!m_session.library.isOpen()) {
            show(QStringList());
            return;
        }
        try {
            show(FillNameList(m_session.library, code));
        } catch (const DbError&) {
        }
    };
    const QList<std::pair<QComboBox*, QString>> lists = {
        {NcdbPub, QStringLiteral("Pub")},         {NcdbLoc, QStringLiteral("Loc")},
        {NcdbCatagory, QStringLiteral("Cat")},    {NcdbCreators[0], QStringLiteral("Wri")},
        {NcdbCreators[1], QStringLiteral("Art")}, {NcdbCreators[2], QStringLiteral("Ink")},
    };
    for (const auto& [box, code] : lists)
        fill(code, [box](const QStringList& names) { setSortedNames(box, names); });
    fill(QStringLiteral("Char"), [this](const QStringList& names) { m_guests->setNames(names); });
}

// ---- series types and lists -------------------------------------------------

void InputPage::chooseSeriesType(int index)
{
    if (index < 0 || index > 3)
        return;
    NcdbSeries->show();
    frCollection->setTitle(QString::fromLatin1(typeCaptions[index].collection));
    frIssue->setTitle(QString::fromLatin1(typeCaptions[index].input));
    const SeriesType type = AllSeriesTypes[index];
    m_session.state.CurrentSeriesType = type;

    const bool annual = type == SeriesType::Annual;
    const bool trade = !hasIssueNumbers(type);
    const bool misc = hasCategories(type);
    NtxtTitle->setVisible(!annual);
    NlblTitle->setVisible(!annual);
    if (annual)
        NtxtTitle->clear();
    NtxtIssue->setVisible(!trade);
    NtxtIssueNo->setVisible(!trade);
    NlblIssue->setVisible(!trade);
    NtxtSeriesNo->show();
    NcdbCatagory->setVisible(misc);
    NlblCatagory->setVisible(misc);
    NcdlCatagory->setVisible(misc);

    NlbxIssue->clear();
    if (index == 0)
        clearInputPage();
    if (misc)
        prepareCategoryFilter();
    fillSeriesLists();
}

} // namespace iw
