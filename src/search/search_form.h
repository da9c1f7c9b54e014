#pragma once

#include "search/search_collection.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace iw
{

struct Session;

// The form "Inkwarden Search Engine" (Search): looks for issues by a text in
// their comments, issue date or title, shows the one found, moves on to the
// next, and can go to it. Go To Issue closes the form with the issue to show
// (issueToShow()); the caller shows it on the edit page.
class SearchForm : public QDialog
{
    Q_OBJECT
public:
    explicit SearchForm(Session& session, QWidget* parent = nullptr);

    // The buttons' actions.
    void search();
    void findNext();
    void goToIssue();
    void exitForm();
    void reject() override;

    // The issue shown in the results, if any.
    const std::optional<SearchHit>& shownIssue() const { return m_shown; }
    // Set when the form was closed with Go To Issue.
    const std::optional<SearchHit>& issueToShow() const { return m_goTo; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The field and text to look for; nothing, after a message, when the
    // text is empty.
    std::optional<std::pair<SearchField, QString>> wanted();
    void showResult(const std::optional<SearchHit>& hit);

    Session& m_session;
    std::optional<SearchHit> m_shown;
    std::optional<SearchHit> m_goTo;
    bool m_centred = false;

    QComboBox* ScbxSearchIn = nullptr;
    QLineEdit* StxtInfo = nullptr;
    QPushButton* SbtnSearch = nullptr;
    QPushButton* SbtnNext = nullptr;
    QPushButton* SbtnGo = nullptr;
    QPushButton* SbtnExit = nullptr;
    QLineEdit* StxtSeries = nullptr;
    QLineEdit* StxtSeriesNo = nullptr;
    QLineEdit* StxtIssue = nullptr;
    QLineEdit* StxtPrint = nullptr;
};

} // namespace iw
