/*
 * Places a group's members in a grid, filling each column from top to bottom before starting the
 * next. It returns the grid with the number of columns used.
 */
#include "browser/column_layout.h"

#include <QGridLayout>
#include <QWidget>

#include "browser/group_member.h"

namespace tarvic {

namespace {

constexpr int horizontal_spacing = 10;
constexpr int vertical_spacing = 5;
constexpr int height_reserve = 60;

}  // namespace

column_layout lay_out_in_columns(QWidget& container, const std::vector<group_member*>& members,
                                 int visible_height) {
    auto* grid = new QGridLayout(&container);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->setHorizontalSpacing(horizontal_spacing);
    grid->setVerticalSpacing(vertical_spacing);
    grid->setContentsMargins(0, 0, 0, 0);

    // For example, a visible height of 400 gives a column limit of 340.
    const int limit = visible_height - height_reserve;
    int column = 0;
    int row = 0;
    int column_height = 0;
    for (group_member* m : members) {
        QWidget* w = m->widget();
        w->setParent(&container);
        // A hidden member still gets the container as its parent, but it takes no grid cell and
        // does not count toward any column height.
        if (!m->displayed()) {
            w->hide();
            continue;
        }
        const int h = w->sizeHint().height();
        // The check `row > 0` gives every column at least one member, even one taller than the
        // limit. For example, with a limit of 340, a column height of 300 and h of 40, the sum
        // 300+40+5 is 345, so a new column starts.
        if (row > 0 && column_height + h + vertical_spacing > limit) {
            ++column;
            row = 0;
            column_height = 0;
        }
        grid->addWidget(w, row, column);
        w->show();
        m->set_column(column);
        column_height += h + vertical_spacing;
        ++row;
    }
    // This returns 1 even when no member is shown.
    return {grid, column + 1};
}

}  // namespace tarvic
