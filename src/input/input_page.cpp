/*
 * Builds and wires the page on which issues are typed in. A left column holds four series-type
 * buttons, the collection lists and Add/Clear/Exit, beside a frame with the issue's head fields
 * and four inner tabs for prices, creators, guests and the cover. The constructor runs buildPage,
 * which calls the three tab builders before it sets the tab order over their fields, and then
 * connectFields, which attaches the entry_fields helpers and the page's own handlers. The
 * session's SharedState carries type-ahead, the current series type and GuestsChanged between
 * them. pageEntered and libraryChanged refill the name lists from the library and reset the page
 * through enterPage, and chooseSeriesType shows or hides fields per type.
 */
#include "input/input_page.h"

#include "data/db_error.h"
#include "data/guest_set.h"
#include "data/issue_columns.h"
#include "data/lookup_tables.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "widgets/cover_area.h"
#include "widgets/date_edit.h"
#include "widgets/field_keys.h"
#include "widgets/grade_picker.h"
#include "widgets/guarded_action.h"
#include "widgets/guest_rows.h"
#include "widgets/money_edit.h"
#include "widgets/name_field.h"
#include "widgets/name_list.h"
#include "widgets/window_helpers.h"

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

// The four texts of one series type: button caption with its mnemonic, button tooltip, and the
// titles of the collection and issue frames.
struct TypeCaptions {
    const char* button;
    const char* help;
    const char* collection;
    const char* input;
};

// Indexed like m_typeButtons and AllSeriesTypes: chooseSeriesType uses one index for both arrays,
// so their orders must agree.
const std::array<TypeCaptions, 4> typeCaptions = {{
    {"&Series Issue", "Regular Series Issue", "Series Issue Collection",
     "Series Issue Comic Input"},
    {"A&nnual", "Annual Issues", "Annual Collection", "Annual Comic Input"},
    {"&Trade", "Trade Paperbacks", "Trade Collection", "Trade Comic Input"},
    {"&Misc", "All Miscellaneous Catagories", "Misc. Issues", "Misc Comic Input"},
}};

const QString ValueHelp = QStringLiteral(
    "The current value of the comic.  If none entered the default is the purchase price");

// Returns its argument with its own type, so a widget can be created, named and assigned in one
// expression.
template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A label that names its field, also for screen readers.
QLabel* labelFor(const QString& text, QWidget* field, const QString& name = {})
{
    // setBuddy ties the label to its field; the label gets an object name only when one is given,
    // and the price page's labels get none.
    auto* label = new QLabel(text);
    label->setBuddy(field);
    field->setAccessibleName(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLineEdit* textField(const QString& name, int maxLength = 0, const QString& help = {})
{
    // A zero maxLength or an empty help text leaves Qt's defaults in place.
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
    // With AdjustToMinimumContentsLengthWithIcon the box asks for room for six characters rather
    // than for its longest entry.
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
    // The '&' mnemonic marker is not drawn, so it is removed before measuring; the style's button
    // margin and both side frames are added to the text width.
    return metrics.horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) +
           style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
}

// Hidden fields keep their place, so that the form does not shift between types.
void keepPlaceWhenHidden(QWidget* widget)
{
    // sizePolicy() returns a copy, so it is changed and set back.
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
    // One point smaller, never below 8: 10 becomes 9, 8.5 becomes 8, and a font sized in pixels,
    // whose pointSizeF is -1, becomes 8.
    compact.setPointSizeF(std::max<qreal>(8.0, compact.pointSizeF() - 1.0));
    setFont(compact);
    // buildPage creates every widget that connectFields wires, so this order is fixed.
    buildPage();
    connectFields();
    // Before anything is chosen the page shows the regular series type.
    m_collectionFrame->setTitle(QString::fromLatin1(typeCaptions[0].collection));
    m_issueFrame->setTitle(QString::fromLatin1(typeCaptions[0].input));
    // The category widgets belong to the misc type only and stay hidden until chooseSeriesType
    // shows them.
    for (QWidget* misc : {static_cast<QWidget*>(m_category), static_cast<QWidget*>(m_categoryLabel),
                          static_cast<QWidget*>(m_categoryFilter)})
        misc->hide();
    // m_condition exists only once buildPage has built the price page.
    FillConditionList(m_condition);
    // The page takes what the main window gives it; the window grows past its
    // usual size only when a large system font needs more than that.
    setMinimumSize(minimumSizeHint());
}

void InputPage::buildPage()
{
    // Series types.
    auto* types = new QGridLayout;
    types->setSpacing(4);
    // Two per row: i / 2 gives the row and i % 2 the column, so buttons 0 and 1 sit above 2 and 3.
    for (int i = 0; i < 4; ++i) {
        m_typeButtons[i] = named(new QPushButton(QString::fromLatin1(typeCaptions[i].button)),
                                 QStringLiteral("NbtnType%1").arg(i));
        m_typeButtons[i]->setToolTip(QString::fromLatin1(typeCaptions[i].help));
        // With autoDefault off, a type button does not become the default button when it takes the
        // focus.
        m_typeButtons[i]->setAutoDefault(false);
        types->addWidget(m_typeButtons[i], i / 2, i % 2);
    }

    // The collection: series of the type and the issues of one series.
    m_collectionFrame = named(new QGroupBox, QStringLiteral("frCollection"));
    // Shown only for the misc type, above the series list.
    m_categoryFilter = comboField(QStringLiteral("NcdlCatagory"));
    m_categoryFilter->setAccessibleName(QStringLiteral("Catagory to list"));
    m_seriesList = named(new QListWidget, QStringLiteral("NlbxSeries"));
    m_seriesList->setAccessibleName(QStringLiteral("Series"));
    layOutAsNames(m_seriesList);
    m_issueList = named(new QListWidget, QStringLiteral("NlbxIssue"));
    m_issueList->setAccessibleName(QStringLiteral("Issues"));
    // Series names can be long: the series list takes the whole width, the
    // issues of the chosen series go below it.
    auto* collection = new QVBoxLayout(m_collectionFrame);
    collection->setContentsMargins(6, 4, 6, 6);
    collection->setSpacing(4);
    collection->addWidget(m_categoryFilter);
    // The series list takes four parts of the spare height, the issue list three.
    collection->addWidget(m_seriesList, 4);
    collection->addWidget(m_issueList, 3);

    m_addButton = named(new QPushButton(QStringLiteral("&Add")), QStringLiteral("NbtnAdd"));
    m_addButton->setToolTip(QStringLiteral("Add New Series to collection"));
    m_clearButton = named(new QPushButton(QStringLiteral("&Clear")), QStringLiteral("NbtnClear"));
    m_clearButton->setToolTip(QStringLiteral("Clear the Form"));
    m_exitButton = named(new QPushButton(QStringLiteral("&Exit")), QStringLiteral("NbtnExit"));
    m_exitButton->setToolTip(QStringLiteral("Clear the Form"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* button : {m_addButton, m_clearButton, m_exitButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    // The issue being typed in.
    m_issueFrame = named(new QGroupBox, QStringLiteral("frIssue"));
    m_series = comboField(QStringLiteral("NcdbSeries"));
    m_series->setToolTip(QStringLiteral("The name of the Series"));
    m_seriesLabel = labelFor(QStringLiteral("Series"), m_series, QStringLiteral("NlblSeries"));
    // Each text field's limit is its issue column's width; fixed widths are given in twips and
    // converted by twipsToPixelsX.
    m_seriesNo = textField(QStringLiteral("NtxtSeriesNo"), issueFieldLength("SeriesNo"),
                           QStringLiteral("Series Number the default is 1"));
    m_seriesNo->setText(QStringLiteral("1"));
    m_seriesNo->setFixedWidth(twipsToPixelsX(510, this));
    m_seriesNoLabel =
        labelFor(QStringLiteral("Series No."), m_seriesNo, QStringLiteral("NlblSeriesNo"));
    m_publisher = comboField(QStringLiteral("NcdbPub"));
    m_publisherLabel =
        labelFor(QStringLiteral("Publisher"), m_publisher, QStringLiteral("NlblPub"));
    m_issue = textField(QStringLiteral("NtxtIssue"), issueFieldLength("Issue"),
                        QStringLiteral("Issue number of the comicbook."));
    m_issue->setFixedWidth(twipsToPixelsX(840, this));
    m_issueLabel = labelFor(QStringLiteral("Issue#"), m_issue, QStringLiteral("NlblIssue"));
    m_print = textField(QStringLiteral("NtxtIssueNo"), issueFieldLength("Print"),
                        QStringLiteral("Issue Print letter.  A,B,C ect."));
    m_print->setAccessibleName(QStringLiteral("Print letter"));
    m_print->setFixedWidth(twipsToPixelsX(510, this));
    m_title = textField(QStringLiteral("NtxtTitle"), issueFieldLength("Title"),
                        QStringLiteral("Title of Issue"));
    m_titleLabel = labelFor(QStringLiteral("Title"), m_title, QStringLiteral("NlblTitle"));
    m_category = comboField(QStringLiteral("NcdbCatagory"));
    m_categoryLabel =
        labelFor(QStringLiteral("Catagory"), m_category, QStringLiteral("NlblCatagory"));
    m_categoryLabel->setToolTip(QStringLiteral("The Catagory that the comic most fits into"));
    m_category->setToolTip(m_categoryLabel->toolTip());
    // Exactly the widgets chooseSeriesType can hide; the series number and publisher are always
    // shown and need no such setting.
    for (QWidget* w : std::initializer_list<QWidget*>{m_issue, m_print, m_issueLabel, m_title,
                                                      m_titleLabel, m_category, m_categoryLabel})
        keepPlaceWhenHidden(w);

    auto* issueNumber = new QHBoxLayout;
    issueNumber->setSpacing(3);
    // Issue number and print letter share the fourth column of the second row.
    issueNumber->addWidget(m_issue);
    issueNumber->addWidget(m_print);
    auto* head = new QGridLayout;
    head->setHorizontalSpacing(6);
    head->setVerticalSpacing(4);
    head->addWidget(m_seriesLabel, 0, 0);
    head->addWidget(m_series, 0, 1);
    head->addWidget(m_seriesNoLabel, 0, 2);
    head->addWidget(m_seriesNo, 0, 3, Qt::AlignLeft);
    head->addWidget(m_publisherLabel, 1, 0);
    head->addWidget(m_publisher, 1, 1);
    head->addWidget(m_issueLabel, 1, 2);
    head->addLayout(issueNumber, 1, 3);
    head->addWidget(m_titleLabel, 2, 0);
    head->addWidget(m_title, 2, 1);
    head->addWidget(m_categoryLabel, 2, 2);
    head->addWidget(m_category, 2, 3);
    // Only the two field columns stretch, 3 to 2; the label columns keep their natural width.
    head->setColumnStretch(1, 3);
    head->setColumnStretch(3, 2);

    m_innerPages = named(new QTabWidget, QStringLiteral("tabSpecial"));
    // The tabs go prices, creators, guests, cover: the index order that the currentChanged handler
    // in connectFields maps to first fields.
    m_innerPages->addTab(buildPriceInformation(), QStringLiteral("Price Information"));
    m_innerPages->addTab(buildCreators(), QStringLiteral("Pencil/Inker/Writer"));
    m_innerPages->addTab(buildGuests(), QStringLiteral("Guest Stars,Villains"));
    // The cover of the issue being added, stored with the add. Alt+R turns
    // to it, so its buttons take no keys of their own.
    m_cover = new CoverArea(&m_session.prompter, QStringLiteral("N"));
    m_cover->setMnemonics(false);
    m_cover->setSideBySide();
    m_cover->setFrameShape(QFrame::NoFrame);
    auto* coverPage = new QWidget;
    auto* coverLayout = new QVBoxLayout(coverPage);
    coverLayout->setContentsMargins(0, 0, 0, 0);
    coverLayout->addWidget(m_cover);
    m_innerPages->addTab(coverPage, QStringLiteral("Cove&r"));
    // The pages turn with the fields; the bar itself takes no focus.
    m_innerPages->tabBar()->setFocusPolicy(Qt::NoFocus);
    // At the window's smallest size the fourth tab leaves the bar by a few
    // pixels: the bar scrolls rather than widen the page.
    m_innerPages->setUsesScrollButtons(true);

    auto* issue = new QVBoxLayout(m_issueFrame);
    // Narrow side margins leave the room the type buttons' captions need.
    issue->setContentsMargins(3, 2, 3, 4);
    issue->setSpacing(4);
    issue->addLayout(head);
    issue->addWidget(m_innerPages, 1);

    // The column is as wide as its two rows of type buttons need, and no
    // narrower than usual.
    int buttonWidth = 0;
    // Every type button gets the widest caption's width, so the two columns of the grid match.
    for (QPushButton* type : m_typeButtons)
        buttonWidth = std::max(buttonWidth, captionWidth(type, fontMetrics()));
    for (QPushButton* type : m_typeButtons)
        type->setMinimumWidth(buttonWidth);
    auto* leftColumn = new QWidget;
    // Two buttons plus the grid's spacing of 4, or the usual width if that is wider: captions of
    // up to 80 pixels ask for 164.
    leftColumn->setFixedWidth(
        std::max(twipsToPixelsX(2130, this), 2 * buttonWidth + types->horizontalSpacing()));
    auto* left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    left->addLayout(types);
    left->addWidget(m_collectionFrame, 1);
    left->addLayout(buttons);

    // The left column has a fixed width; the issue frame takes all the spare width.
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    page->addWidget(leftColumn);
    page->addWidget(m_issueFrame, 1);

    // Typing flows as the form reads: the issue, its three inner pages, the
    // buttons, the cover, then the choice of series.
    m_tabOrder = {m_series,      m_seriesNo,   m_publisher,      m_issue,          m_print,
                  m_title,       m_category,   m_date,           m_copies,         m_price,
                  m_condition,   m_nearMint,   m_conditionValue, m_location,       m_comments,
                  m_sale,        m_salePrice,  m_autographs,     m_autographValue, m_creators[0],
                  m_creators[1], m_creators[2]};
    // The five guest name fields come from m_guests, which buildGuests has already made; every
    // field in this list must exist by now, so the tab builders have to run first.
    for (int s = 0; s < 5; ++s)
        m_tabOrder << m_guests->nameField(s);
    m_tabOrder << m_addButton << m_clearButton << m_exitButton;
    // The cover is no stop of the typing flow: Enter after the guests
    // reaches Add, Tab goes on from the buttons to the cover.
    m_tabOrder << m_cover->focusChain();
    for (QPushButton* type : m_typeButtons)
        m_tabOrder << type;
    m_tabOrder << m_categoryFilter << m_seriesList << m_issueList;
    // Each entry is chained to the next, so Tab, and moveFocusOn that follows it, walk the list in
    // this order.
    for (int i = 1; i < m_tabOrder.size(); ++i)
        setTabOrder(m_tabOrder.at(i - 1), m_tabOrder.at(i));
}

QWidget* InputPage::buildPriceInformation()
{
    auto* page = new QWidget;
    m_date = named(new DateEdit, QStringLiteral("NmxDate"));
    setWhatsThisTopic(m_date, HelpTopic::IssueDate);
    m_date->setFixedWidth(twipsToPixelsX(840, this));
    m_copies = textField(QStringLiteral("NtxtCopies"), issueFieldLength("Copies"));
    m_copies->setFixedWidth(twipsToPixelsX(840, this));
    // Every money field takes at most MoneyTextWidth typed characters.
    m_price = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmbxPrice"));
    m_condition = comboField(QStringLiteral("NcdbCondition"));
    m_nearMint = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmtValue"));
    m_conditionValue = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmbxComicValue"));
    m_location = comboField(QStringLiteral("NcdbLoc"));
    m_comments = textField(QStringLiteral("NtxtComments"), issueFieldLength("Comments"));
    m_sale = textField(QStringLiteral("NtxtSale"), issueFieldLength("Sale"));
    // The sale and autograph counts start at 0.
    m_sale->setText(QStringLiteral("0"));
    m_salePrice = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmbxSale"));
    m_autographs = textField(QStringLiteral("NtxtAutographNo"), issueFieldLength("Autograph"));
    m_autographs->setText(QStringLiteral("0"));
    m_autographValue = named(new MoneyEdit(MoneyTextWidth), QStringLiteral("NmbxAutograph"));
    for (QLineEdit* count : {m_sale, m_autographs})
        count->setFixedWidth(twipsToPixelsX(540, this));
    for (MoneyEdit* money : {m_price, m_nearMint, m_conditionValue})
        money->setMinimumWidth(twipsToPixelsX(900, this));
    for (MoneyEdit* money : {m_salePrice, m_autographValue})
        money->setMinimumWidth(twipsToPixelsX(840, this));

    // Four rows of label and field pairs in two pairs of columns; only the field columns 1 and 3
    // stretch.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(labelFor(QStringLiteral("Issue Date"), m_date), 0, 0);
    grid->addWidget(m_date, 0, 1, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("Total Copies"), m_copies), 0, 2);
    grid->addWidget(m_copies, 0, 3, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("Price Paid"), m_price), 1, 0);
    grid->addWidget(m_price, 1, 1);
    grid->addWidget(labelFor(QStringLiteral("Condition"), m_condition), 1, 2);
    grid->addWidget(m_condition, 1, 3);
    QLabel* nearMint = labelFor(QStringLiteral("Near Mint Value"), m_nearMint);
    nearMint->setToolTip(ValueHelp);
    grid->addWidget(nearMint, 2, 0);
    grid->addWidget(m_nearMint, 2, 1);
    QLabel* value = labelFor(QStringLiteral("Condition Value"), m_conditionValue);
    value->setToolTip(ValueHelp);
    grid->addWidget(value, 2, 2);
    grid->addWidget(m_conditionValue, 2, 3);
    grid->addWidget(labelFor(QStringLiteral("Location"), m_location), 3, 0);
    grid->addWidget(m_location, 3, 1);
    grid->addWidget(labelFor(QStringLiteral("Comments"), m_comments), 3, 2);
    grid->addWidget(m_comments, 3, 3);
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
                                 QStringLiteral("# Of Copies For Sale"), m_sale,
                                 QStringLiteral("Sale Price"), m_salePrice));
    frames->addWidget(countFrame(QStringLiteral("Autographs"),
                                 QStringLiteral("# Of Autographed Copies"), m_autographs,
                                 QStringLiteral("Autographed Value"), m_autographValue));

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
    // Index 0 is the writer, 1 the penciller, 2 the inker; fillNameLists fills m_creators[0..2]
    // from the codes Wri, Art and Ink in the same order.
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
        // Object names NcdbCreators0 to NcdbCreators2 follow the same index.
        m_creators[i] = comboField(QStringLiteral("NcdbCreators%1").arg(i));
        m_creators[i]->setAccessibleName(QString::fromLatin1(roles[i].first));
        auto* frame = new QGroupBox(QString::fromLatin1(roles[i].first));
        frame->setToolTip(QString::fromLatin1(roles[i].second));
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(6, 2, 6, 4);
        inner->addWidget(m_creators[i]);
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
    // Button i chooses type i, the same index as typeCaptions.
    for (int i = 0; i < 4; ++i)
        connectAction(m_typeButtons[i], &QPushButton::clicked, this, m_session.prompter,
                      [this, i] { chooseSeriesType(i); });
    connectAction(m_addButton, &QPushButton::clicked, this, m_session.prompter,
                  &InputPage::addIssue);
    connectAction(m_clearButton, &QPushButton::clicked, this, m_session.prompter,
                  &InputPage::clearInputPage);
    connect(m_exitButton, &QPushButton::clicked, this, &InputPage::exitRequested);

    // A row change, by mouse or key, sets the mark so that an itemClicked following it does not
    // handle the same click a second time.
    connectAction(m_seriesList, &QListWidget::currentRowChanged, this, m_session.prompter, [this] {
        m_seriesRowChanged = true;
        seriesListClicked();
    });
    // A click on the series already chosen changes no row, yet it is a click
    // all the same.
    watchEvents(m_seriesList->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress)
            m_seriesRowChanged = false;
        return false;
    });
    connectAction(m_seriesList, &QListWidget::itemClicked, this, m_session.prompter, [this] {
        if (!m_seriesRowChanged)
            seriesListClicked();
    });
    // Double-click and Enter both take the chosen series for input; Enter is swallowed.
    connectAction(m_seriesList, &QListWidget::itemDoubleClicked, this, m_session.prompter,
                  &InputPage::takeSeriesForInput);
    watchEvents(m_seriesList, [this](QEvent* event) {
        if (!isEnterKey(event))
            return false;
        takeSeriesForInput();
        return true;
    });
    connect(m_categoryFilter, &QComboBox::currentIndexChanged, this,
            &InputPage::categoryFilterChosen);

    for (QComboBox* box : {m_series, m_publisher, m_location, m_category, m_creators[0],
                           m_creators[1], m_creators[2]}) {
        // Series names take MaxSeriesNameLength, every other name field MaxNameLength.
        makeNameField(box, box == m_series ? MaxSeriesNameLength : MaxNameLength);
        // In each box Enter moves on and any other key arms type-ahead.
        armingKeys(box, state);
    }
    // The series completes only after a key armed it; seriesTextChanged learns whether it
    // completed.
    completeOnChange(m_series, state, true,
                     [this](bool completed) { seriesTextChanged(completed); });
    watchEvents(m_series, [this](QEvent* event) {
        // Focus lost to a pop-up or a window switch, or lost while the page is quiet, does not
        // count as leaving the series.
        if (event->type() == QEvent::FocusOut && !isPassingFocusChange(event) && !m_quiet) {
            // Tab and Enter (which moves on as Tab does) carry the focus on
            // to the issue; a click elsewhere keeps it where the user put it.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Moving forward by Tab, or by Enter through moveFocusOn, gives TabFocusReason;
            // Shift+Tab gives BacktabFocusReason and so is treated like a click elsewhere.
            seriesLeft(reason == Qt::TabFocusReason);
        }
        return false;
    });
    // The publisher, too, completes only when armed.
    completeOnChange(m_publisher, state, true);
    // These complete on every change of their text, keyed or not.
    for (QComboBox* box : {m_location, m_category, m_creators[0], m_creators[1], m_creators[2]})
        completeOnChange(box, state, false);

    // The condition picker gets Enter-moves-on and arming, but no completion.
    armingKeys(m_condition, state);
    connect(m_condition, &QComboBox::currentIndexChanged, this, &InputPage::gradeChosen);

    // Each field knows its column, so that a value the add refuses brings
    // the user back to the field that holds it.
    const std::pair<const char*, QWidget*> entries[] = {{"SeriesNo", m_seriesNo},
                                                        {"Issue", m_issue},
                                                        {"Print", m_print},
                                                        {"Title", m_title},
                                                        {"Date", m_date},
                                                        {"Copies", m_copies},
                                                        {"Cost", m_price},
                                                        {"NMValue", m_nearMint},
                                                        {"Value", m_conditionValue},
                                                        {"Comments", m_comments},
                                                        {"Sale", m_sale},
                                                        {"SalePrice", m_salePrice},
                                                        {"Autograph", m_autographs},
                                                        {"AutographValue", m_autographValue}};
    for (const auto& [column, field] : entries)
        setEntryOf(field, QString::fromLatin1(column));

    // Enter moves on from each plain text field, as Tab would.
    for (QLineEdit* field :
         {m_seriesNo, m_issue, m_print, m_title, m_copies, m_comments, m_sale, m_autographs})
        enterMovesOn(field);
    upperCaseOnLeave(m_print);
    for (QLineEdit* money : {m_price, m_conditionValue, m_salePrice, m_autographValue})
        enterMovesOn(money);
    // Before Enter moves on, the condition value is recomputed when a condition is chosen and the
    // text sorts after "$": "12" does, since "1" follows "$"; an empty field or "$" alone does
    // not.
    enterMovesOn(m_nearMint, [this] {
        if (m_nearMint->text() > QLatin1String("$") && !m_condition->currentText().isEmpty())
            recomputeConditionValue();
    });
    // This filter runs before MoneyEdit's own focusOutEvent, so it still sees the typed text, not
    // the formatted amount. Enter also leads here after its own recompute, because moving on takes
    // the focus away.
    watchEvents(m_nearMint, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut && !isPassingFocusChange(event) &&
            !m_nearMint->text().isEmpty() && !m_condition->currentText().isEmpty())
            recomputeConditionValue();
        return false;
    });
    enterMovesOn(m_date);

    connect(m_innerPages, &QTabWidget::currentChanged, this, [this](int index) {
        // Turns made while m_turningPage is set, or while the page is not shown, move no focus.
        if (m_turningPage || !isPageShown())
            return;
        // The user chose the inner page: its first field takes the focus.
        const std::array<QWidget*, 4> first = {m_date, m_creators[0], m_guests->nameField(0),
                                               m_cover};
        // Indexes 0 to 3 are the four tabs added in buildPage, in that order.
        if (index >= 0 && index < 4)
            focusField(first[index], Qt::OtherFocusReason);
    });

    // Any touch of a guest row marks the guests changed; enterPage clears the mark.
    connect(m_guests, &GuestRows::touched, this, [this] { m_session.state.GuestsChanged = true; });
    // Past the last guest row the focus goes to Add, matching the tab order.
    m_guests->setAfterLastRow(m_addButton);
    m_guests->setFocusMover(
        [this](QWidget* target, Qt::FocusReason reason) { focusField(target, reason); });
    m_guests->setLeaningLookup([this](const QString& name) -> std::optional<bool> {
        try {
            // A DbError becomes no answer instead of an exception passed on through the guest
            // rows.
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
    // The lists are filled before enterPage, so the reset page offers current names.
    enterPage();
}

void InputPage::libraryChanged()
{
    // With no library open the lists are emptied, not read.
    fillNameLists();
    // A hidden page is only refilled; pageEntered resets it when it is shown.
    if (isPageShown())
        enterPage();
}

void InputPage::enterPage()
{
    // Quiet while the page is reset, so the series field's focus-out handler does not call
    // seriesLeft.
    setQuiet(true);
    m_issueFrame->hide();
    // Type 0 also clears the form, because chooseSeriesType calls clearInputPage for it.
    chooseSeriesType(0);
    m_issueFrame->show();
    // Cleared after the form is cleared, so the fresh form starts with no guest change.
    m_session.state.GuestsChanged = false;
    focusField(m_series);
    setQuiet(false);
}

void InputPage::fillNameLists()
{
    // Each list is read on its own: one that cannot be read stays as it was,
    // the others are filled all the same. No library, no names: nothing of a
    // closed library stays on offer.
    const auto fill = [this](const QString& code, const auto& show) {
        // A closed library empties each list rather than leaving old names on offer.
        if (!m_session.library.isOpen()) {
            show(QStringList());
            return;
        }
        try {
            // On DbError the box is left untouched and the next list is still tried.
            show(FillNameList(m_session.library, code));
        } catch (const DbError&) {
        }
    };
    const QList<std::pair<QComboBox*, QString>> lists = {
        {m_publisher, QStringLiteral("Pub")},   {m_location, QStringLiteral("Loc")},
        {m_category, QStringLiteral("Cat")},    {m_creators[0], QStringLiteral("Wri")},
        {m_creators[1], QStringLiteral("Art")}, {m_creators[2], QStringLiteral("Ink")},
    };
    for (const auto& [box, code] : lists)
        fill(code, [box](const QStringList& names) { setSortedNames(box, names); });
    // The guest rows take the character names through their own setter.
    fill(QStringLiteral("Char"), [this](const QStringList& names) { m_guests->setNames(names); });
}

// ---- series types and lists -------------------------------------------------

void InputPage::chooseSeriesType(int index)
{
    // Indexes outside 0 to 3, the four type buttons, are ignored.
    if (index < 0 || index > 3)
        return;
    m_series->show();
    m_collectionFrame->setTitle(QString::fromLatin1(typeCaptions[index].collection));
    m_issueFrame->setTitle(QString::fromLatin1(typeCaptions[index].input));
    const SeriesType type = AllSeriesTypes[index];
    // The chosen type is kept in the shared state, where other code can read it.
    m_session.state.CurrentSeriesType = type;

    const bool annual = type == SeriesType::Annual;
    // A type without issue numbers hides the issue and print fields, a type with categories shows
    // the category field and filter, and an annual hides the title.
    const bool trade = !hasIssueNumbers(type);
    const bool misc = hasCategories(type);
    m_title->setVisible(!annual);
    m_titleLabel->setVisible(!annual);
    // The hidden title is emptied, so nothing typed under another type remains in it.
    if (annual)
        m_title->clear();
    m_issue->setVisible(!trade);
    m_print->setVisible(!trade);
    m_issueLabel->setVisible(!trade);
    m_seriesNo->show();
    m_category->setVisible(misc);
    m_categoryLabel->setVisible(misc);
    m_categoryFilter->setVisible(misc);

    m_issueList->clear();
    // Only the regular series type clears the form; choosing another type keeps what was typed.
    if (index == 0)
        clearInputPage();
    // The category filter is prepared before the series lists are filled.
    if (misc)
        prepareCategoryFilter();
    fillSeriesLists();
}

} // namespace iw
