#pragma once

#include "widgets/window_page.h"

#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedLayout;

namespace iw
{

struct Session;

// The Field List Edit page: the series of the library and the seven name
// lists, each with its entries added, renamed and deleted.
class FieldListPage : public WindowPage
{
    Q_OBJECT
public:
    explicit FieldListPage(Session& session, QWidget* parent = nullptr);

    void pageEntered() override;
    void libraryChanged() override;
    void libraryClosing() override;

    // Shows list `index` of the list buttons: 0 the series, 1..7 a name list.
    void ShowFieldList(int index);
    // Marks the leaning of the character with `key`; an unknown key leaves it.
    void ShowCharacterPreference(qlonglong key);
    void AddFieldEntry();
    void RenameFieldEntry();
    void DeleteFieldEntry();

    const QString& fieldListKind() const { return m_kind; }

private:
    bool seriesShown() const;
    void fillSeriesList();
    void fillNameList();
    void seriesChosen(bool moveFocus);
    void nameChosen();
    void clearLeaning();
    bool heroChosen() const;

    Session& m_session;
    int m_index = 0;
    QString m_kind;
    QList<QPushButton*> m_listButtons;
    QStackedLayout* m_lists = nullptr;
    QListWidget* m_seriesList = nullptr;
    // The library's list of tables the series list was filled from.
    quint64 m_seriesFilledFrom = 0;
    QListWidget* m_nameList = nullptr;
    QGroupBox* m_fieldFrame = nullptr;
    QLineEdit* m_field = nullptr;
    QGroupBox* m_leaningFrame = nullptr;
    QRadioButton* m_hero = nullptr;
    QRadioButton* m_villain = nullptr;
    QButtonGroup* m_leaning = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_legend = nullptr;
};

} // namespace iw
