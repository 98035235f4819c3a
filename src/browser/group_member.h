#pragma once
// What a display item group asks of every line it lays out: the items of the fields and the
// category headings answer the same small set of operations, so the group treats them alike.

#include <string>

#include "browser/browser_types.h"
#include "browser/data_store.h"

class QWidget;

namespace tarvic {

class group_member {
  public:
    virtual ~group_member() = default;

    virtual QWidget* widget() = 0;
    virtual std::string get_name() const = 0;  // empty for a heading
    virtual std::string get_category() const = 0;
    virtual bool is_heading() const = 0;

    void display(bool shown) { displayed_ = shown; }
    bool displayed() const { return displayed_; }
    void set_column(int column) { column_ = column; }
    int column() const { return column_; }

    virtual void update_from_dict(const channel_data_map& data) = 0;
    // Takes the map's value without necessarily showing it yet: the group shows what was taken
    // at a screen's pace. A member that does not wait shows it at once.
    virtual void take_from_dict(const channel_data_map& data) { update_from_dict(data); }
    // Shows what was taken since it last showed.
    virtual void show_taken() {}
    virtual void save(data_store& parent) const = 0;
    virtual void load(const data_store& parent) = 0;
    virtual void setFlash(bool on) = 0;
    virtual void setUseReadPresets(bool on) = 0;
    virtual void setUseWritePresets(bool on) = 0;

  private:
    bool displayed_ = false;
    int column_ = 0;
};

}  // namespace tarvic
