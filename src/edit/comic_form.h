#pragma once

#include <QDialog>
#include <QVariantMap>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace iw
{

class CoverArea;
class DateEdit;
class GuestRows;
class MoneyEdit;
struct EditedIssue;
struct Session;

// The individual comic form (frmUpdate): one issue with every field. Update
// saves it and closes on success; Exit closes it and changes nothing; it
// closes no other way (Escape leaves it open, with everything typed).
// Opened after OpenIssueHandover has filled OpenedIssueNames and
// EditedSeriesName for the row `rowid`.
class ComicForm : public QDialog
{
    Q_OBJECT
public:
    ComicForm(Session& session, qint64 rowid, const QVariantMap& row, QWidget* parent = nullptr);

    // Runs the save; true when it was stored and the form closes.
    bool SaveEditedIssue();
    // The form's fields as a save takes them.
    EditedIssue editedIssue() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showOpenedIssue();
    void loadGuests(const QString& guestKey);
    void recomputeValue();
    void closeForm(bool saved);

    Session& m_session;
    qint64 m_rowid;
    QVariantMap m_row;
    QComboBox* m_pub = nullptr;
    QComboBox* m_cat = nullptr;
    QLabel* m_catLabel = nullptr;
    QComboBox* m_loc = nullptr;
    QComboBox* m_creators[3] = {};
    QLineEdit* m_print = nullptr;
    QLineEdit* m_title = nullptr;
    MoneyEdit* m_cost = nullptr;
    QComboBox* m_condition = nullptr;
    DateEdit* m_date = nullptr;
    MoneyEdit* m_nearMint = nullptr;
    QLineEdit* m_copies = nullptr;
    MoneyEdit* m_value = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    QLineEdit* m_sale = nullptr;
    MoneyEdit* m_salePrice = nullptr;
    QLineEdit* m_autographs = nullptr;
    MoneyEdit* m_autographValue = nullptr;
    GuestRows* m_guests = nullptr;
    QLineEdit* m_guestKey = nullptr;
    CoverArea* m_cover = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_exit = nullptr;
    bool m_guestsChanged = false;
};

} // namespace iw
