/*
 * Builds five guest rows, each a name combo box with a Hero and a Villain option, and works out
 * which option applies to each name. On Enter in a name, or on leaving it, the name's leaning
 * comes from the lookup set by setLeaningLookup. A known name gets its option checked and the
 * focus moves on; an unknown one sends the focus to the row's options for the user to confirm. A
 * row left named with neither option checked stops the focus from arriving at the next name field
 * and calls the unresolved handler. User input in the rows emits touched, and every focus move
 * goes through the mover given to setFocusMover when one is set.
 */
#include "widgets/guest_rows.h"

#include "data/lookup_tables.h"
#include "data/shared_state.h"
#include "widgets/field_keys.h"
#include "widgets/name_field.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace iw
{

GuestRows::GuestRows(SharedState& state, const QString& prefix, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setToolTip(QStringLiteral("Name any Guest Stars and Cameos that anyone makes"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    m_heroHeading = new QLabel(QStringLiteral("Hero"));
    m_villainHeading = new QLabel(QStringLiteral("Villain"));
    grid->addWidget(m_heroHeading, 0, 1, Qt::AlignHCenter);
    grid->addWidget(m_villainHeading, 0, 2, Qt::AlignHCenter);
    // Row s uses m_options[s] for Hero and m_options[s + 5] for Villain, matching the rbChar
    // numbers 1–5 and 6–10 in the object names. stepFromOption and the other methods depend on
    // this layout.
    for (int s = 0; s < 5; ++s) {
        auto* name = new QComboBox;
        name->setObjectName(prefix + QStringLiteral("cdbChar%1").arg(s + 1));
        name->setAccessibleName(QStringLiteral("Guest %1").arg(s + 1));
        // Long names must not widen the screen.
        name->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        name->setMinimumContentsLength(6);
        makeNameField(name, MaxNameLength);
        m_names[s] = name;
        auto* hero = new QRadioButton;
        hero->setObjectName(prefix + QStringLiteral("rbChar%1").arg(s + 1));
        hero->setToolTip(QStringLiteral("Specify if charactor is a Hero"));
        hero->setAccessibleName(QStringLiteral("Hero %1").arg(s + 1));
        auto* villain = new QRadioButton;
        villain->setObjectName(prefix + QStringLiteral("rbChar%1").arg(s + 6));
        villain->setToolTip(QStringLiteral("Specify if charactor is a Villain"));
        villain->setAccessibleName(QStringLiteral("Villain %1").arg(s + 1));
        m_options[s] = hero;
        m_options[s + 5] = villain;
        // The two options of a row exclude each other, and only each other.
        m_leaningGroups[s] = new QButtonGroup(this);
        m_leaningGroups[s]->addButton(hero);
        m_leaningGroups[s]->addButton(villain);
        grid->addWidget(name, s + 1, 0);
        grid->addWidget(hero, s + 1, 1, Qt::AlignHCenter);
        grid->addWidget(villain, s + 1, 2, Qt::AlignHCenter);

        completeOnChange(name, state, true);
        watchEvents(name, [this, s](QEvent* event) { return nameFieldEvent(s, event); });
        // Clicks in an editable combo box land on its line edit, which is a separate widget, so
        // the filter on the combo box alone would not see them.
        watchEvents(name->lineEdit(), [this](QEvent* event) {
            if (event->type() == QEvent::MouseButtonPress)
                emit touched();
            return false;
        });
        // A name chosen from the list, with the arrow keys or in the
        // drop-down by key or mouse, touches the rows as typing does; only
        // the user's choices send this, never the program's.
        connect(name, &QComboBox::activated, this, &GuestRows::touched);
        for (QRadioButton* option : {hero, villain}) {
            // Enter on an option moves to the next row's name. The key is discarded even when
            // stepFromOption returns nullptr, and the focus then stays where it is.
            watchEvents(option, [this, option](QEvent* event) {
                if (!isEnterKey(event))
                    return false;
                if (QWidget* next = stepFromOption(option, true))
                    moveFocus(next, Qt::TabFocusReason);
                return true;
            });
        }
    }
    grid->setColumnStretch(0, 1);
}

void GuestRows::setLeaningLookup(std::function<std::optional<bool>(const QString&)> lookup)
{
    m_lookup = std::move(lookup);
}

void GuestRows::setFocusMover(std::function<void(QWidget*, Qt::FocusReason)> mover)
{
    m_mover = std::move(mover);
}

void GuestRows::setUnresolvedHandler(std::function<void(const QString&)> handler)
{
    m_unresolved = std::move(handler);
}

void GuestRows::setHeadings(const QString& hero, const QString& villain)
{
    m_heroHeading->setText(hero);
    m_villainHeading->setText(villain);
}

void GuestRows::setNames(const QStringList& names)
{
    for (QComboBox* name : m_names)
        setSortedNames(name, names);
}

void GuestRows::addName(const QString& name)
{
    for (QComboBox* field : m_names)
        addSortedName(field, name);
}

void GuestRows::clear()
{
    for (int s = 0; s < 5; ++s) {
        m_names[s]->setEditText(QString());
        clearLeaning(s);
    }
}

// Checking one option unchecks the other through the row's exclusive group.
void GuestRows::setLeaning(int slot, bool hero)
{
    (hero ? heroOption(slot) : villainOption(slot))->setChecked(true);
}

void GuestRows::clearLeaning(int slot)
{
    // An exclusive group always keeps one button checked, so exclusivity is turned off while both
    // buttons are unchecked and turned back on afterwards.
    QButtonGroup* group = m_leaningGroups[slot];
    group->setExclusive(false);
    heroOption(slot)->setChecked(false);
    villainOption(slot)->setChecked(false);
    group->setExclusive(true);
}

GuestSet GuestRows::guests() const
{
    GuestSet set;
    // Hero is true only when the Hero option is checked; a row with neither option checked gives
    // false, as a Villain does.
    for (int s = 0; s < 5; ++s)
        set[s] = {m_names[s]->currentText(), heroOption(s)->isChecked()};
    return set;
}

QWidget* GuestRows::stepFromOption(const QWidget* focus, bool next) const
{
    for (int k = 0; k < 10; ++k) {
        if (focus != m_options[k])
            continue;
        // k % 5 maps both the Hero options (0–4) and the Villain options (5–9) to their row.
        const int slot = k % 5;
        return next ? nextRow(slot) : m_names[slot];
    }
    return nullptr;
}

QWidget* GuestRows::nextRow(int slot) const
{
    // After the last row the target is m_afterLastRow; when that is null, moveToNextRow falls back
    // to the screen's tab order.
    return slot < 4 ? m_names[slot + 1] : m_afterLastRow;
}

void GuestRows::moveToNextRow(int slot)
{
    // Straight to the next name, past this row's options, wherever the
    // screen's tab order would go from the name field.
    if (QWidget* next = nextRow(slot))
        moveFocus(next, Qt::TabFocusReason);
    else
        moveFocusOn(m_names[slot]);
}

bool GuestRows::nameFieldEvent(int slot, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emit touched();
        return false;
    case QEvent::KeyPress:
        // Passing through the rows on the way on touches none of them.
        if (!isTypingKey(event))
            return false;
        emit touched();
        // Any other typing key arms TypeAheadArmed in the shared state. Enter disarms it, is
        // handled here and is then discarded.
        if (!isEnterKey(event)) {
            m_state.TypeAheadArmed = true;
            return false;
        }
        m_state.TypeAheadArmed = false;
        enterInNameField(slot);
        return true;
    case QEvent::FocusOut:
        // m_enterResolving covers the focus move that enterInNameField makes to the Hero option.
        // Without it, the focus-out from that move would run nameFieldLeft, which clears the Hero
        // just offered for an unknown name.
        if (!isPassingFocusChange(event) && !m_quiet && !m_enterResolving)
            nameFieldLeft(slot);
        return false;
    case QEvent::FocusIn:
        // Returning true swallows the focus-in when arrivalRefused has sent the user back to the
        // previous row.
        return !isPassingFocusChange(event) && !m_quiet && arrivalRefused(slot);
    default:
        return false;
    }
}

void GuestRows::enterInNameField(int slot)
{
    const QString name = m_names[slot]->currentText().trimmed();
    // An empty name with m_askLeaning unset clears the row and moves on. With m_askLeaning set,
    // the empty name falls through, gets no lookup, and ends at the options below for
    // confirmation.
    if (name.isEmpty() && !m_askLeaning) {
        clearLeaning(slot);
        moveToNextRow(slot);
        return;
    }
    const std::optional<bool> leaning = name.isEmpty() ? std::nullopt : leaningOf(name);
    if (leaning) {
        setLeaning(slot, *leaning);
        moveToNextRow(slot);
        return;
    }
    // A new character: Hero is offered, or no option at all where the user is
    // to choose; either way the user confirms on the options.
    if (m_askLeaning)
        clearLeaning(slot);
    else
        setLeaning(slot, true);
    m_enterResolving = true;
    // The flag is set only for the length of this move, so a later focus-out runs nameFieldLeft as
    // usual.
    moveFocus(heroOption(slot));
    m_enterResolving = false;
}

void GuestRows::nameFieldLeft(int slot)
{
    const QString name = m_names[slot]->currentText().trimmed();
    if (name.isEmpty()) {
        clearLeaning(slot);
        return;
    }
    const std::optional<bool> leaning = leaningOf(name);
    if (leaning) {
        setLeaning(slot, *leaning);
    } else {
        // Unlike Enter, leaving with an unknown name offers neither option: both are cleared, and
        // the focus is pulled to the Hero option only when m_askLeaning is unset.
        clearLeaning(slot);
        if (!m_askLeaning)
            moveFocus(heroOption(slot));
    }
}

bool GuestRows::arrivalRefused(int slot)
{
    // The first row has no row before it, and with no handler set nothing is refused.
    if (!m_unresolved || slot == 0)
        return false;
    const int previous = slot - 1;
    const QString name = m_names[previous]->currentText().trimmed();
    // The previous row counts as resolved when its name is empty or either of its options is
    // checked.
    if (name.isEmpty() || heroOption(previous)->isChecked() || villainOption(previous)->isChecked())
        return false;
    // Back to the unresolved row first, so that a message box hands the focus
    // back there and not to this field.
    moveFocus(heroOption(previous));
    m_unresolved(name);
    return true;
}

std::optional<bool> GuestRows::leaningOf(const QString& name) const
{
    // Without a lookup every name counts as unknown.
    return m_lookup ? m_lookup(name) : std::nullopt;
}

void GuestRows::moveFocus(QWidget* target, Qt::FocusReason reason)
{
    // A null target, such as an empty m_afterLastRow, moves nothing.
    if (!target)
        return;
    if (m_mover)
        m_mover(target, reason);
    else
        target->setFocus(reason);
}

} // namespace iw
