#pragma once

#include "data/guest_set.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

namespace iw
{

struct SharedState;

// The five guest rows of an issue: in each a character's name field and a
// Hero and a Villain option, of which at most one is set.
//
// `prefix` begins the object names, by which the rest of the program and the
// tests know the controls: with "N" the name fields are NcdbChar1..5, the
// Hero options NrbChar1..5 and the Villain options NrbChar6..10.
//
// A click into a name field, a key typed there or a name picked from its list
// touches the rows (touched()); Tab passing through them does not, nor do the
// options. Enter in a name field sets the leaning of a known character and
// goes to the next row's name field (after row 5 to afterLastRow()), past
// the options; for a new one it sets Hero and puts the focus on the Hero
// option for the user to confirm or to pick Villain. Leaving a name field sets the
// leaning of a known character and sends the focus to the Hero option of a
// new one. Enter on an option goes to the next row's name field, or after row
// 5 to afterLastRow().
class GuestRows : public QWidget
{
    Q_OBJECT
public:
    GuestRows(SharedState& state, const QString& prefix, QWidget* parent = nullptr);

    // Slots 0..4.
    QComboBox* nameField(int slot) const { return m_names[slot]; }
    QRadioButton* heroOption(int slot) const { return m_options[slot]; }
    QRadioButton* villainOption(int slot) const { return m_options[slot + 5]; }

    // The leaning of a known character, nothing for a new one; without it
    // every name counts as new.
    void setLeaningLookup(std::function<std::optional<bool>(const QString& name)> lookup);
    // How the focus is put on a control of the rows (the screen may first
    // have to show the page that holds them); setFocus without it.
    void setFocusMover(std::function<void(QWidget* target, Qt::FocusReason reason)> mover);
    // Where the focus goes on from the options of row 5.
    void setAfterLastRow(QWidget* next) { m_afterLastRow = next; }
    QWidget* afterLastRow() const { return m_afterLastRow; }
    // Arriving in a row whose previous row names a character without a
    // leaning sends the focus back to that row's Hero option and calls
    // `handler` with the name (to tell the user). Without it there is no check.
    void setUnresolvedHandler(std::function<void(const QString& name)> handler);
    // How a row treats a name the library does not know. By default Enter
    // offers Hero and puts the focus on the Hero option, and leaving the name
    // field does the latter too. Asking instead, Enter on a new or empty name
    // turns both options off and puts the focus on the Hero option, and
    // leaving the field only turns them off.
    void setAskLeaningOfNewNames(bool ask) { m_askLeaning = ask; }
    // While quiet, focus changes run no leaning rules: the screen itself is
    // moving the focus.
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // The column headings above the options ("Hero" and "Villain" by default).
    void setHeadings(const QString& hero, const QString& villain);

    // Lists `names` in all five name fields, each field keeping its text.
    void setNames(const QStringList& names);
    // Adds one name to the lists of all five name fields.
    void addName(const QString& name);
    // Empties the five names and clears all ten options.
    void clear();
    void setLeaning(int slot, bool hero);
    void clearLeaning(int slot);

    // The names as typed, with their Hero options.
    GuestSet guests() const;

    // Where Tab (next) or Shift+Tab goes from `focus` when it is one of the
    // options: on to the next row's name field, or back to its own. The
    // options are no stops of their own. Null for any other widget.
    QWidget* stepFromOption(const QWidget* focus, bool next) const;

signals:
    // The user touched the guest rows.
    void touched();

private:
    // The next row's name field, or afterLastRow() after row 5.
    QWidget* nextRow(int slot) const;
    void moveToNextRow(int slot);
    bool nameFieldEvent(int slot, QEvent* event);
    void enterInNameField(int slot);
    void nameFieldLeft(int slot);
    bool arrivalRefused(int slot);
    std::optional<bool> leaningOf(const QString& name) const;
    void moveFocus(QWidget* target, Qt::FocusReason reason = Qt::OtherFocusReason);

    SharedState& m_state;
    std::array<QComboBox*, 5> m_names{};
    // Options 1..10 at indexes 0..9: Hero of slot s at s, its Villain at s + 5.
    std::array<QRadioButton*, 10> m_options{};
    std::array<QButtonGroup*, 5> m_leaningGroups{};
    QLabel* m_heroHeading = nullptr;
    QLabel* m_villainHeading = nullptr;
    QWidget* m_afterLastRow = nullptr;
    std::function<std::optional<bool>(const QString&)> m_lookup;
    std::function<void(QWidget*, Qt::FocusReason)> m_mover;
    std::function<void(const QString&)> m_unresolved;
    bool m_quiet = false;
    bool m_askLeaning = false;
    bool m_enterResolving = false; // Enter is moving the focus to a new name's Hero option
};

} // namespace iw
