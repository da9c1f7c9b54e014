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
class CoverArea;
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
    CoverArea* m_cover = nullptr;
    bool m_seriesListSync = false;
    bool m_seriesRowChanged = false; // the last press in the series list chose another row
    bool m_quiet = false;            // the program is moving the focus: no field rules
    bool m_turningPage = false;      // the program turns the inner pages
    QList<QWidget*> m_tabOrder;

    // The controls, with the object names (setObjectName) the rest of the
    // program and the tests know them by.
    std::array<QPushButton*, 4> m_typeButtons{}; // NbtnType0..3
    QGroupBox* m_collectionFrame = nullptr;      // frCollection
    QComboBox* m_categoryFilter = nullptr;       // NcdlCatagory
    QListWidget* m_seriesList = nullptr;         // NlbxSeries
    QListWidget* m_issueList = nullptr;          // NlbxIssue
    QGroupBox* m_issueFrame = nullptr;           // frIssue
    QLabel* m_seriesLabel = nullptr;             // NlblSeries
    QComboBox* m_series = nullptr;               // NcdbSeries
    QLabel* m_seriesNoLabel = nullptr;           // NlblSeriesNo
    QLineEdit* m_seriesNo = nullptr;             // NtxtSeriesNo
    QLabel* m_publisherLabel = nullptr;          // NlblPub
    QComboBox* m_publisher = nullptr;            // NcdbPub
    QLabel* m_issueLabel = nullptr;              // NlblIssue
    QLineEdit* m_issue = nullptr;                // NtxtIssue
    QLineEdit* m_print = nullptr;                // NtxtIssueNo
    QLabel* m_titleLabel = nullptr;              // NlblTitle
    QLineEdit* m_title = nullptr;                // NtxtTitle
    QLabel* m_categoryLabel = nullptr;           // NlblCatagory
    QComboBox* m_category = nullptr;             // NcdbCatagory
    QPushButton* m_addButton = nullptr;          // NbtnAdd
    QPushButton* m_clearButton = nullptr;        // NbtnClear
    QPushButton* m_exitButton = nullptr;         // NbtnExit
    QTabWidget* m_innerPages = nullptr;          // tabSpecial
    DateEdit* m_date = nullptr;                  // NmxDate
    QLineEdit* m_copies = nullptr;               // NtxtCopies
    MoneyEdit* m_price = nullptr;                // NmbxPrice
    QComboBox* m_condition = nullptr;            // NcdbCondition
    MoneyEdit* m_nearMint = nullptr;             // NmtValue
    MoneyEdit* m_conditionValue = nullptr;       // NmbxComicValue
    QComboBox* m_location = nullptr;             // NcdbLoc
    QLineEdit* m_comments = nullptr;             // NtxtComments
    QLineEdit* m_sale = nullptr;                 // NtxtSale
    MoneyEdit* m_salePrice = nullptr;            // NmbxSale
    QLineEdit* m_autographs = nullptr;           // NtxtAutographNo
    MoneyEdit* m_autographValue = nullptr;       // NmbxAutograph
    std::array<QComboBox*, 3> m_creators{};      // NcdbCreators0..2
    // The guest rows NcdbChar1..5 with their options NrbChar1..10.
    GuestRows* m_guests = nullptr;
};

} // namespace iw
