/*
 * Builds the Collection Input page as a plain widget with one Exit button at its bottom right,
 * which calls exitRequested.
 */
#include "shell/input_page_host.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace iw
{

// Until the page's own fields are in place it offers its Exit button alone.
InputPageHost createInputPage(Session& session, QWidget* parent, std::function<bool()> isShown,
                              std::function<void()> exitRequested)
{
    Q_UNUSED(session);
    Q_UNUSED(isShown);
    auto* page = new QWidget(parent);
    auto* exit = new QPushButton(QStringLiteral("&Exit"), page);
    exit->setObjectName(QStringLiteral("NbtnExit"));
    // The page is the connection's context, so the connection ends when the page is destroyed.
    QObject::connect(exit, &QPushButton::clicked, page,
                     [exitRequested = std::move(exitRequested)] { exitRequested(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addLayout(buttons);
    // enterPage and fillNameLists are left empty; calling an empty std::function throws
    // bad_function_call.
    return {page, {}, {}};
}

} // namespace iw
