/*
 * Builds the Wish List page: required and optional entry fields in two group boxes, three buttons,
 * and a table over WishRows. The buttons and the table's popup menu go through connectAction to
 * the page's AddWish, DeleteWish and TransferToCollection. These call the same-named free
 * functions, then reload the rows and keep the selection near where it was. pageEntered and
 * libraryChanged reload the rows and the series names. fillSeriesList rebuilds the names only when
 * the library's table version has changed since the last fill.
 */
#include "wish/wish_page.h"

#include "data/name_order.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "input/series_type_form.h"
#include "widgets/field_keys.h"
#include "widgets/guarded_action.h"
#include "widgets/name_field.h"
#include "wish/wish_list.h"
#include "wish/wish_rows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace iw
{

namespace
{

// The tooltip is set only when some help text is given.
template <class W> W* named(W* widget, const QString& name, const QString& help = {})
{
    widget->setObjectName(name);
    if (!help.isEmpty())
        widget->setToolTip(help);
    return widget;
}

// A label that names its field, also for screen readers.
QLabel* labelFor(const QString& text, QWidget* field)
{
    auto* label = new QLabel(text);
    // The buddy ties the label to its field, and the accessible name gives screen readers the same
    // text.
    label->setBuddy(field);
    field->setAccessibleName(text);
    return label;
}

QLineEdit* textField(const QString& name, int maxLength, const QString& help)
{
    auto* field = named(new QLineEdit, name, help);
    // maxLength stops typing at the column's width: the issue field takes 4 characters.
    field->setMaxLength(maxLength);
    return field;
}

QPushButton* pressButton(const QString& caption, const QString& name, const QString& help)
{
    auto* button = named(new QPushButton(caption), name, help);
    button->setAutoDefault(true); // Enter on the focused button presses it
    return button;
}

// The list opens when the field is reached, so that a known entry is one
// arrow key away. Typing closes it again and goes to the field, and Tab
// leaves the field as it would without the list.
void opensOnFocus(QComboBox* box)
{
    watchEvents(box, [box](QEvent* event) {
        // Each focus-in that is not a passing focus change schedules the popup.
        if (event->type() != QEvent::FocusIn || isPassingFocusChange(event))
            return false;
        // The zero-delay timer shows the popup only after the focus change has finished. Focus,
        // item count and visibility are checked again at that moment.
        QTimer::singleShot(0, box, [box] {
            if (box->hasFocus() && box->count() > 0 && box->isVisible())
                box->showPopup();
        });
        // Returning false lets the box handle the focus event as usual.
        return false;
    });
    watchEvents(box->view(), [box](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab close the popup and move the focus forward or back. Returning true keeps
        // the view from handling the key.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            box->hidePopup();
            moveFocusOn(box, key->key() == Qt::Key_Tab);
            return true;
        }
        // The key is copied to the line edit, so the character that closed the list is not lost.
        // Enter is left to the view, which takes the highlighted entry.
        if (box->isEditable() && isTypingKey(event) && !isEnterKey(event)) {
            box->hidePopup();
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                            key->isAutoRepeat(), ushort(key->count()));
            QCoreApplication::sendEvent(box->lineEdit(), &typed);
            return true;
        }
        return false;
    });
}

} // namespace

WishPage::WishPage(Session& session, QWidget* parent) : WindowPage(parent), m_session(session)
{
    setObjectName(QStringLiteral("WishPage"));
    setHelpTopic(this, HelpTopic::WishListPage);
    buildPage();
}

WishPage::~WishPage() = default;

void WishPage::buildPage()
{
    WcbxSeries =
        named(new QComboBox, QStringLiteral("WcbxSeries"), QStringLiteral("Series name of Issue"));
    // The series box takes names up to the series length and is sized for at least 10 characters.
    makeNameField(WcbxSeries, WishLength::Series);
    WcbxSeries->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    WcbxSeries->setMinimumContentsLength(10);
    WtxtIssue =
        textField(QStringLiteral("WtxtIssue"), WishLength::Issue, QStringLiteral("Issue Number"));
    WtxtPrint = textField(QStringLiteral("WtxtPrint"), WishLength::Print,
                          QStringLiteral("Issue Print Letter ex. A,B,C"));
    WtxtSeriesNu = textField(QStringLiteral("WtxtSeriesNu"), WishLength::SeriesNo,
                             QStringLiteral("What Series Number is it from."));
    // The width is one 'W' per character plus one more, plus 12 pixels. For the issue field with a
    // 10-pixel W, that is 5 × 10 + 12 = 62 pixels.
    for (QLineEdit* narrow : {WtxtIssue, WtxtPrint, WtxtSeriesNu})
        narrow->setFixedWidth(narrow->fontMetrics().horizontalAdvance(QLatin1Char('W')) *
                                  (narrow->maxLength() + 1) +
                              12);
    WcbxType = named(new QComboBox, QStringLiteral("WcbxType"),
                     QStringLiteral("Specify if it is an Issue, Annual, Trade or Misc."));
    WcbxType->addItems(wishTypeEntries());
    // With no type chosen, the index is -1, which AddWish reports as a missing type.
    WcbxType->setCurrentIndex(-1);
    WtxtTitle = textField(QStringLiteral("WtxtTitle"), WishLength::Title,
                          QStringLiteral("Title if it is known"));
    WtxtComments = named(new QPlainTextEdit, QStringLiteral("WtxtComments"),
                         QStringLiteral("Any extra comments that you would like to add."));
    // Tab leaves the comments field instead of inserting a tab character.
    WtxtComments->setTabChangesFocus(true);
    WtxtComments->setFixedHeight(WtxtComments->fontMetrics().lineSpacing() * 3 + 12);

    auto* mandatory = named(new QGroupBox(QStringLiteral("Mandatory Information")),
                            QStringLiteral("frMandatory"));
    auto* must = new QGridLayout(mandatory);
    must->addWidget(labelFor(QStringLiteral("Series"), WcbxSeries), 0, 0);
    must->addWidget(WcbxSeries, 0, 1, 1, 3);
    must->addWidget(labelFor(QStringLiteral("Issue"), WtxtIssue), 1, 0);
    must->addWidget(WtxtIssue, 1, 1, Qt::AlignLeft);
    must->addWidget(labelFor(QStringLiteral("Print"), WtxtPrint), 1, 2, Qt::AlignRight);
    must->addWidget(WtxtPrint, 1, 3, Qt::AlignLeft);
    must->addWidget(labelFor(QStringLiteral("Series No"), WtxtSeriesNu), 2, 0);
    must->addWidget(WtxtSeriesNu, 2, 1, Qt::AlignLeft);
    must->addWidget(labelFor(QStringLiteral("Series Type"), WcbxType), 2, 2, Qt::AlignRight);
    must->addWidget(WcbxType, 2, 3);
    // Only column 3 stretches, so the series box and the type list take the extra width.
    must->setColumnStretch(3, 1);

    auto* optional =
        named(new QGroupBox(QStringLiteral("Optional Information")), QStringLiteral("frOptional"));
    auto* may = new QGridLayout(optional);
    may->addWidget(labelFor(QStringLiteral("Title"), WtxtTitle), 0, 0);
    may->addWidget(WtxtTitle, 0, 1);
    may->addWidget(labelFor(QStringLiteral("Comments"), WtxtComments), 1, 0, Qt::AlignTop);
    may->addWidget(WtxtComments, 1, 1);

    WbtnAdd = pressButton(QStringLiteral("&Add"), QStringLiteral("WbtnAdd"),
                          QStringLiteral("Add to the Wish List"));
    WbtnDelete = pressButton(QStringLiteral("&Delete"), QStringLiteral("WbtnDelete"),
                             QStringLiteral("Delete from the Wish List"));
    WbtnTrans = pressButton(QStringLiteral("&Transfer to Collection"), QStringLiteral("WbtnTrans"),
                            QStringLiteral("Purchased comic so add it to the collection."));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {WbtnAdd, WbtnDelete, WbtnTrans})
        buttons->addWidget(button);
    buttons->addStretch();

    m_rows = new WishRows(this);
    WdgWish = named(new QTableView, QStringLiteral("WdgWish"));
    WdgWish->setModel(m_rows);
    WdgWish->setAccessibleName(QStringLiteral("Wish"));
    // Rows are read-only and selected one whole row at a time. selectedRow relies on there being
    // at most one selected row.
    WdgWish->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WdgWish->setSelectionBehavior(QAbstractItemView::SelectRows);
    WdgWish->setSelectionMode(QAbstractItemView::SingleSelection);
    WdgWish->verticalHeader()->setDefaultSectionSize(WdgWish->fontMetrics().height() + 6);
    WdgWish->verticalHeader()->setMinimumWidth(18);
    WdgWish->horizontalHeader()->setStretchLastSection(true);
    WdgWish->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* top = new QHBoxLayout;
    top->addWidget(mandatory, 1);
    top->addWidget(optional, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(WdgWish, 1);

    // Typing flows as the page reads: the required fields, the optional ones,
    // the buttons, the list.
    QWidget* chain[] = {WcbxSeries,   WtxtIssue, WtxtPrint,  WtxtSeriesNu, WcbxType, WtxtTitle,
                        WtxtComments, WbtnAdd,   WbtnDelete, WbtnTrans,    WdgWish};
    // Each pass links one widget to the next: 10 calls for the 11 widgets.
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    opensOnFocus(WcbxSeries);
    opensOnFocus(WcbxType);
    // setText raises textChanged again, but the second time the text is already upper case and the
    // handler returns. Typing "a" leaves "A", with the caret where it was.
    connect(WtxtPrint, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int caret = WtxtPrint->cursorPosition();
        WtxtPrint->setText(upper);
        WtxtPrint->setCursorPosition(caret);
    });
    // The comments take what their column holds, and no more.
    limitLength(WtxtComments, WishLength::Comments);

    // The buttons go through connectAction together with the session's prompter.
    connectAction(WbtnAdd, &QPushButton::clicked, this, m_session.prompter, &WishPage::AddWish);
    connectAction(WbtnDelete, &QPushButton::clicked, this, m_session.prompter,
                  &WishPage::DeleteWish);
    connectAction(WbtnTrans, &QPushButton::clicked, this, m_session.prompter,
                  &WishPage::TransferToCollection);
    connect(WdgWish, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu()->popup(WdgWish->viewport()->mapToGlobal(at)); });
    shiftF10OpensMenu(WdgWish);
}

QMenu* WishPage::popupMenu()
{
    // The menu is found or built once. Later calls return here, so its actions are connected only
    // on the first call.
    if (m_popup)
        return m_popup;
    // The window's PopW when the page sits in the window; a menu of the same
    // items when it stands alone.
    m_popup = window() != this ? window()->findChild<QMenu*>(QStringLiteral("PopW")) : nullptr;
    if (!m_popup) {
        m_popup = new QMenu(QStringLiteral("PopW"), this);
        m_popup->setObjectName(QStringLiteral("PopW"));
        // The actions get the same object names as the window's items, so the lookups below
        // connect either menu.
        for (const auto& [name, caption] :
             {std::pair{"mnuWTrans", "Transfer to Collection"}, std::pair{"mnuWDelete", "Delete"}})
            m_popup->addAction(QString::fromLatin1(caption))
                ->setObjectName(QString::fromLatin1(name));
    }
    // An item that is missing from the window's menu is simply left unconnected.
    if (auto* transfer = m_popup->findChild<QAction*>(QStringLiteral("mnuWTrans")))
        connectAction(transfer, &QAction::triggered, this, m_session.prompter,
                      &WishPage::TransferToCollection);
    if (auto* remove = m_popup->findChild<QAction*>(QStringLiteral("mnuWDelete")))
        connectAction(remove, &QAction::triggered, this, m_session.prompter, &WishPage::DeleteWish);
    return m_popup;
}

void WishPage::pageEntered()
{
    // The rows are read on every entry; the series names only when the library's tables have
    // changed.
    showWishes();
    fillSeriesList();
}

void WishPage::libraryChanged()
{
    // Out of sight the page is read when entered; meanwhile nothing of the
    // library before stays on it.
    if (!isPageShown()) {
        // Forgetting the version the list was filled from makes the next fillSeriesList read the
        // names again.
        m_rows->clear();
        setSortedNames(WcbxSeries, QStringList());
        m_seriesFilledFrom = 0;
        return;
    }
    showWishes();
    fillSeriesList();
}

void WishPage::libraryClosing()
{
    // Clearing the rows lets go of what they hold over the library before it closes.
    m_rows->clear();
}

void WishPage::showWishes(int select)
{
    // With no library open, the table is emptied and nothing is read.
    if (!m_session.library.isOpen()) {
        m_rows->clear();
        return;
    }
    QString error;
    // When the read fails, the message is shown and the function returns before the columns are
    // resized or a row is selected.
    if (!m_rows->load(m_session.library, &error)) {
        m_session.prompter.inform(QStringLiteral("The Wish List could not be read: ") + error,
                                  BoxTitle::Update, MessageIcon::Information);
        return;
    }
    WdgWish->resizeColumnsToContents();
    if (select >= 0 && m_rows->rowCount() > 0) {
        // After deleting row 4 of 5, four rows remain, so select 4 becomes min(4, 3) = 3, the new
        // last row.
        const int row = std::min(select, m_rows->rowCount() - 1);
        WdgWish->selectRow(row);
    }
}

// Every series of the library, each name once.
void WishPage::fillSeriesList()
{
    // The names follow the list of tables alone: with 20,000 series, making
    // them again on each visit to the page costs a noticeable moment.
    const quint64 from = m_session.library.tablesVersion();
    // The version is recorded even when no library is open, in which case the names list stays
    // empty.
    if (from == m_seriesFilledFrom)
        return;
    QStringList names;
    if (m_session.library.isOpen())
        names = sortedNames(ListAllSeries(m_session.library, SeriesEntryForm::Plain));
    setSortedNames(WcbxSeries, names);
    m_seriesFilledFrom = from;
}

int WishPage::selectedRow() const
{
    const QModelIndexList rows = WdgWish->selectionModel()->selectedRows();
    // With single selection, the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

std::optional<qint64> WishPage::selectedWish() const
{
    const int row = selectedRow();
    // A selection beyond the rows the model holds counts as no selection.
    if (row < 0 || row >= m_rows->rowCount())
        return std::nullopt;
    return m_rows->wish(row).id;
}

void WishPage::AddWish()
{
    // The add runs only while the page is the one shown; otherwise the call does nothing.
    if (!isPageShown())
        return;
    WishEntry entry;
    entry.series = WcbxSeries->currentText();
    entry.issue = WtxtIssue->text();
    entry.print = WtxtPrint->text();
    entry.seriesNo = WtxtSeriesNu->text();
    entry.typeIndex = WcbxType->currentIndex();
    entry.title = WtxtTitle->text();
    entry.comments = WtxtComments->toPlainText();
    // iw:: picks the free function over this member of the same name.
    const AddWishResult result = iw::AddWish(m_session, entry);
    if (result.outcome != AddWishOutcome::Added) {
        // What was typed stays to be mended; the focus goes to the field at fault.
        QWidget* field = nullptr;
        switch (result.field) {
        case WishField::Series:
            field = WcbxSeries;
            break;
        case WishField::Issue:
            field = WtxtIssue;
            break;
        case WishField::Print:
            field = WtxtPrint;
            break;
        case WishField::SeriesNo:
            field = WtxtSeriesNu;
            break;
        case WishField::Type:
            field = WcbxType;
            break;
        case WishField::Title:
            field = WtxtTitle;
            break;
        case WishField::Comments:
            field = WtxtComments;
            break;
        case WishField::None:
            break;
        }
        if (field)
            field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // After a successful add, every field is cleared except the type, which keeps its choice for
    // the next wish.
    WcbxSeries->setCurrentIndex(-1);
    WcbxSeries->setEditText(QString());
    for (QLineEdit* field : {WtxtSeriesNu, WtxtIssue, WtxtTitle, WtxtPrint})
        field->clear();
    WtxtComments->clear();
    showWishes();
    fillSeriesList();
    WcbxSeries->setFocus(Qt::OtherFocusReason);
}

void WishPage::DeleteWish()
{
    // The row is taken before the delete so that the selection can stay in place afterwards.
    const int row = selectedRow();
    if (iw::DeleteWish(m_session, selectedWish()) == WishDeleteOutcome::Deleted)
        showWishes(row); // the next row, or the one before when the last went
}

void WishPage::TransferToCollection()
{
    const int row = selectedRow();
    // The type form is shown only when the wish has no type, as the window's child.
    const TransferResult result = iw::TransferToCollection(m_session, selectedWish(), [this] {
        return SeriesTypeForm::askSeriesType(m_session.state, window());
    });
    if (result.outcome != TransferOutcome::Transferred)
        return;
    // Only the title and comments are cleared; the other fields keep what was typed.
    WtxtTitle->clear();
    WtxtComments->clear();
    showWishes(row);
    // A transfer can make a new series table, which moves the table version and refills the names.
    fillSeriesList();
}

} // namespace iw
