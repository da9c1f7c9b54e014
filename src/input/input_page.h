#pragma once

#include "widgets/window_page.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace iw
{

struct Session;
struct AddIssueRequest;
class DateEdit;
class GuestRows;
class MoneyEdit;

// The Collection Input page: choose a series type, see the series of that
// type and the issues owned in one of them, and type in one issue to add.
class InputPage : public WindowPage
{
    Q_OBJECT
public:
    explicit InputPage(Session& session, QWidget* parent = nullptr);

    void pageEntered() override;
    void libraryChanged() override;
    bool takesEnter() const override { return true; }

    // What the main window does each time it turns to this page: the regular
    // series type, an empty page, the focus on the series field.
    void enterPage();
    // Fills the name lists from the library; a list that cannot be read stays
    // as it was.
    void fillNameLists();

    // The buttons' work, callable as the buttons are pressed.
    void chooseSeriesType(int index);
    void addIssue();
    void clearInputPage();

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void buildPage();
    void connectFields();
    QWidget* buildPriceInformation();
    QWidget* buildCreators();
    QWidget* buildGuests();

    // Puts the focus on a field, first turning the inner page that holds it.
    void focusField(QWidget* field, Qt::FocusReason reason = Qt::OtherFocusReason);
    void turnInnerPage(int index);
    int innerPageOf(const QWidget* field) const;
    bool reachable(const QWidget* field) const;
    void focusIssueField();
    void setQuiet(bool quiet);

    void seriesListClicked();
    void takeSeriesForInput();
    void selectSeriesInList(const QString& name);
    void seriesTextChanged(bool completed);
    // `moveOn`: the user left the field with Tab or Enter.
    void seriesLeft(bool moveOn);
    void categoryFilterChosen();
    void prepareCategoryFilter();
    QString categoryFilterText() const;
    void fillSeriesLists();
    void fillSeriesField();

    void recomputeConditionValue();
    void gradeChosen();

    void finishFieldBeingEdited();
    AddIssueRequest gatherRequest() const;
    void finalSteps(const QString& seriesName);

    Session& m_session;
    bool m_seriesListSync = false;
    bool m_seriesRowChanged = false; // the last press in the series list chose another row
    bool m_quiet = false;            // the program is moving the focus: no field rules
    bool m_turningPage = false;      // the program turns tabSpecial
    QList<QWidget*> m_tabOrder;

    // The controls, named (setObjectName) as the rest of the program knows them.
    std::array<QPushButton*, 4> NbtnType{};
    QGroupBox* frCollection = nullptr;
    QComboBox* NcdlCatagory = nullptr;
    QListWidget* NlbxSeries = nullptr;
    QListWidget* NlbxIssue = nullptr;
    QGroupBox* frIssue = nullptr;
    QLabel* NlblSeries = nullptr;
    QComboBox* NcdbSeries = nullptr;
    QLabel* NlblSeriesNo = nullptr;
    QLineEdit* NtxtSeriesNo = nullptr;
    QLabel* NlblPub = nullptr;
    QComboBox* NcdbPub = nullptr;
    QLabel* NlblIssue = nullptr;
    QLineEdit* NtxtIssue = nullptr;
    QLineEdit* NtxtIssueNo = nullptr;
    QLabel* NlblTitle = nullptr;
    QLineEdit* NtxtTitle = nullptr;
    QLabel* NlblCatagory = nullptr;
    QComboBox* NcdbCatagory = nullptr;
    QPushButton* NbtnAdd = nullptr;
    QPushButton* NbtnClear = nullptr;
    QPushButton* NbtnExit = nullptr;
    QTabWidget* tabSpecial = nullptr;
    DateEdit* NmxDate = nullptr;
    QLineEdit* NtxtCopies = nullptr;
    MoneyEdit* NmbxPrice = nullptr;
    QComboBox* NcdbCondition = nullptr;
    MoneyEdit* NmtValue = nullptr;
    MoneyEdit* NmbxComicValue = nullptr;
    QComboBox* NcdbLoc = nullptr;
    QLineEdit* NtxtComments = nullptr;
    QLineEdit* NtxtSale = nullptr;
    MoneyEdit* NmbxSale = nullptr;
    QLineEdit* NtxtAutographNo = nullptr;
    MoneyEdit* NmbxAutograph = nullptr;
    std::array<QComboBox*, 3> NcdbCreators{};
    // The guest rows NcdbChar1..5 with their options NrbChar1..10.
    GuestRows* m_guests = nullptr;
};

} // namespace iw
