#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table. Custom subviews go into contentView; the standard labels and image view are made on first
// use and laid out by style: the picture at the left, the texts after it (Default: one text filling the row;
// Subtitle: text over detail; Value1: text left, detail right-aligned at the right; Value2: a right-aligned text
// column of 67 points, then the detail). The accessory takes the right end and narrows the content view.
// Selection shows the selectedBackgroundView and highlights the labels and image views of the content view,
// unless the selection style is None. Main thread only.
class TableViewCell : public View {
public:
    TableViewCell(CreateKey key, TableViewCellStyle style, std::string reuseIdentifier);
    ~TableViewCell() override;
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::Default,
        std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    const ViewPtr& contentView() const { return m_contentView; }
    // Made on first use, inside the content view.
    const std::shared_ptr<Label>& textLabel();
    // nullptr for the Default style, as the platform's.
    const std::shared_ptr<Label>& detailTextLabel();
    const std::shared_ptr<ImageView>& imageView();

    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Replaces the standard accessory when set.
    const ViewPtr& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(ViewPtr view);
    // Behind the content, sized to the cell.
    const ViewPtr& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(ViewPtr view);
    // Shown behind the content while the cell is selected or highlighted.
    const ViewPtr& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(ViewPtr view);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    // What editing does to this row; set by the table from its delegate.
    TableViewCellEditingStyle editingStyle() const { return m_editingStyle; }
    bool showingDeleteConfirmation() const { return m_deleteButton != nullptr; }
    // The delete confirmation button while it shows, else nullptr.
    const ViewPtr& deleteConfirmationButton() const { return m_deleteButton; }

    // Called by the table when it hands this cell out of its reuse queue, before the data source fills it.
    virtual void prepareForReuse() { }

    // Where the standard accessory sits, in the cell's coordinates (empty when there is none).
    graphics::Rect accessoryRect() const;

    void layoutSubviews() override;

private:
    friend class TableView;
    void setEditingStyle(TableViewCellEditingStyle style) { m_editingStyle = style; }
    void showDeleteConfirmation(ViewPtr button);
    void hideDeleteConfirmation();
    void updateSelectionAppearance();
    double accessoryReserve() const;

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    ViewPtr m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    ViewPtr m_accessoryView;
    ViewPtr m_backgroundView;
    ViewPtr m_selectedBackgroundView;
    ViewPtr m_deleteButton;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    TableViewCellEditingStyle m_editingStyle = TableViewCellEditingStyle::None;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
};

}
