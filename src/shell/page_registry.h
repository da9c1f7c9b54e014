#pragma once

#include "widgets/window_page.h"

#include <QList>

namespace iw
{

// The program's pages in tab order; a new page is its files and one line here.
QList<PageEntry> programPages();

} // namespace iw
