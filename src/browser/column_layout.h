#pragma once
// The newspaper columns in which a register-browser group lays out its lines: the shown members in
// list order, top to bottom, a new column whenever the next one would overflow the visible height.

#include <vector>

class QGridLayout;
class QWidget;

namespace tarvic {

class group_member;

struct column_layout {
    QGridLayout* grid;
    int columns;
};

// Builds a grid (aligned left, spacing 10 and 5) in `container` and places every displayed member
// in it: a column holds members while its height plus the next one's preferred height plus the
// spacing stays within the visible height minus 60 (at least one member each). Every member is
// moved into the container; the hidden ones are hidden.
column_layout lay_out_in_columns(QWidget& container, const std::vector<group_member*>& members,
                                 int visible_height);

}  // namespace tarvic
