#pragma once

#include "data/series_type.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace iw
{

class MoneyEdit;
struct Session;

// The form "Multiple Issue Adding Form" (frmBlock): a run of consecutive
// issues of one regular series, with one series number, publisher, grade and
// price, added in one step. While it is open the series type is the regular
// series and the series lists hold every regular series; the type and grade
// the other pages had are given back when it closes.
class BlockForm : public QDialog
{
    Q_OBJECT
public:
    explicit BlockForm(Session& session, QWidget* parent = nullptr);
    ~BlockForm() override;

    // Enter in the series field: the publisher of a series with issues.
    void lookUpSeries();
    // The Add Block button.
    void addBlock();
    // The Exit button, Esc and the close box.
    void exitForm();
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void giveBackSharedValues();
    void clearEntries();

    Session& m_session;
    SeriesType m_keptType;
    quint8 m_keptGrade;
    bool m_givenBack = false;
    bool m_centred = false;

    QComboBox* cdbBlkSeries = nullptr;
    QComboBox* cdbBlkPub = nullptr;
    QComboBox* cbxBlkCond = nullptr;
    QLineEdit* txtBlkSeriesNo = nullptr;
    QLineEdit* txtBlkFrom = nullptr;
    QLineEdit* txtBlkTo = nullptr;
    MoneyEdit* mbxBlkValue = nullptr;
    QPushButton* btnBlkAdd = nullptr;
    QPushButton* btnBlkExit = nullptr;
};

} // namespace iw
