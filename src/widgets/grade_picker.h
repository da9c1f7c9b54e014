#pragma once

class QComboBox;

namespace iw
{

// Fills a grade picker with the seven grades in code order and selects
// "Near Mint", which runs the picker's selection handlers as a user's choice would.
void FillConditionList(QComboBox* picker);

} // namespace iw
