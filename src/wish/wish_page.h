#pragma once

#include "widgets/window_page.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace iw
{

class WishRows;
struct Session;

// The Wish List page: wanted issues typed in by hand, listed in a grid,
// deleted, or moved into the collection once bought.
class WishPage : public WindowPage
{
    Q_OBJECT
public:
    explicit WishPage(Session& session, QWidget* parent = nullptr);
    ~WishPage() override;

    void pageEntered() override;
    void libraryChanged() override;
    void libraryClosing() override;

    void AddWish();
    void DeleteWish();
    void TransferToCollection();

    WishRows* rows() const { return m_rows; }
    QTableView* grid() const { return WdgWish; }
    // The grid's pop-up menu (PopW), made ready on first use.
    QMenu* popupMenu();

private:
    void buildPage();
    // Reads the wish list again and selects the row `select` (clamped), or none.
    void showWishes(int select = -1);
    void fillSeriesList();
    std::optional<qint64> selectedWish() const;
    int selectedRow() const;

    Session& m_session;
    WishRows* m_rows = nullptr;
    QMenu* m_popup = nullptr;
    // The library's list of tables the series field was filled from.
    quint64 m_seriesFilledFrom = 0;

    QComboBox* WcbxSeries = nullptr;
    QLineEdit* WtxtIssue = nullptr;
    QLineEdit* WtxtPrint = nullptr;
    QLineEdit* WtxtSeriesNu = nullptr;
    QComboBox* WcbxType = nullptr;
    QLineEdit* WtxtTitle = nullptr;
    QPlainTextEdit* WtxtComments = nullptr;
    QPushButton* WbtnAdd = nullptr;
    QPushButton* WbtnDelete = nullptr;
    QPushButton* WbtnTrans = nullptr;
    QTableView* WdgWish = nullptr;
};

} // namespace iw
