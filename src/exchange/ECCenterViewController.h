/*
 * Declares the exchange-centre composer as a single object that answers every callback it needs:
 * table rows, text input, sheets, alerts, the image picker, emoji pages and location updates. All
 * of its state therefore sits in its own members. A caller builds it with create(), sets the type,
 * reply id and block id, then presents it, as RQExchangeViewController::openComposer does. For a
 * new post the reply id is left as an empty text.
 */
#pragma once

#include "exchange/FacialView.h"
#include "platform/foundation/Value.h"
#include "platform/kits/ImagePicker.h"
#include "platform/kits/LocationManager.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class Activityview;
namespace ui {
class Button;
class ScrollView;
class TableView;
class TextView;
}

// The exchange centre's post composer, presented over the forum page for a new post ("add") or a reply
// ("replay") to the post `selfid` of block `bid`: a text with emoji from a four-page pager, pictures from the
// library or the camera, and a send that uploads each picture, waits for one location fix and posts the form.
// The requests are synchronous on the main thread. Main thread.
class ECCenterViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::TextViewDelegate,
                               public ui::ActionSheetDelegate,
                               public ui::AlertViewDelegate,
                               public kits::ImagePickerDelegate,
                               public facialViewDelegate,
                               public kits::LocationManagerDelegate {
public:
    // Two distinct tag values, so an alert's tag tells which alert a button press came from.
    static constexpr int successAlertTag = 99;
    static constexpr int retryAlertTag = 111;
    static constexpr double locationWait = 15;
    static constexpr double pictureUploadSeconds = 10;
    // The picture size limit: 5 × 1024 × 1024 = 5,242,880 bytes.
    static constexpr std::size_t maximumPictureBytes = 5 * 1024 * 1024;

    // Public so make<> can reach it. create() gives callers the shared_ptr that the weak
    // references to this controller depend on.
    explicit ECCenterViewController(CreateKey key);
    ~ECCenterViewController() override;
    static std::shared_ptr<ECCenterViewController> create();

    // These are empty texts until set; openComposer sets all three before presenting.
    const std::string& selftype() const { return m_selftype; }
    void setSelftype(std::string selftype) { m_selftype = std::move(selftype); }
    const std::string& selfid() const { return m_selfid; }
    void setSelfid(std::string selfid) { m_selfid = std::move(selfid); }
    const std::string& bid() const { return m_bid; }
    void setBid(std::string bid) { m_bid = std::move(bid); }

    static const std::vector<std::string>& symbolArray();
    static std::string encodeToPercentEscapeString(const std::string& text);
    // The row height for n kept pictures.
    static double pictureRowHeight(std::size_t count);

    // These return references into the members themselves, so they change or dangle when the
    // composer edits the lists or is destroyed.
    const std::vector<foundation::Data>& PhotosArray() const { return m_PhotosArray; }
    const std::vector<std::string>& uploadArray() const { return m_uploadArray; }
    int a() const { return m_a; }
    int height() const { return m_height; }
    // Weak members are locked on each call. The result is null once the view hierarchy has let
    // that view go, so callers must check it.
    std::shared_ptr<ui::TextView> textview() const { return m_textview.lock(); }
    std::shared_ptr<ui::Button> emojiBtn() const { return m_emojiBtn.lock(); }
    // addBtn and Cellview are held strongly, so they stay valid even while out of the hierarchy.
    std::shared_ptr<ui::Button> addBtn() const { return m_addBtn; }
    std::shared_ptr<ui::TableView> aTableView() const { return m_aTableView.lock(); }
    std::shared_ptr<ui::View> Cellview() const { return m_Cellview; }
    std::shared_ptr<ui::ScrollView> scrollView() const { return m_scrollView.lock(); }
    std::shared_ptr<Activityview> Activity() const { return m_Activity.lock(); }

    void loadView() override;
    void viewDidLoad() override;

    void www();
    void goBackView();
    void emjio();
    void addImage();
    void show();
    void publicpostdata();

    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const std::string& text) override;
    void selectedFacialView(int tag) override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Two overloads told apart by argument type: one for action sheets, one for alerts.
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void didFinishPickingMediaWithInfo(kits::ImagePicker& picker, const foundation::Value& info,
        const kits::PickedMedia& media) override;

    void didUpdateToLocation(kits::LocationManager& manager, const ui::LocationFix& location) override;

private:
    void lowerInput();
    void movePager(bool raised, bool animated);
    void reloadPictures();
    std::string trimmedText() const;
    // One picture's upload; false when it brought back no address.
    bool uploadImage(const foundation::Data& picture, double timeout);
    void postallinfo();
    void locationTimedOut();
    void hideActivity();
    void close();
    std::string uploadAddress() const;

    std::string m_selftype;
    std::string m_selfid;
    std::string m_bid;
    std::vector<foundation::Data> m_PhotosArray;
    std::vector<std::string> m_uploadArray;
    int m_a = 0;
    int m_height = 90;
    bool m_waitingForFix = false;

    // Views the hierarchy owns are kept weakly, so the composer does not keep them alive once they
    // are removed.
    std::weak_ptr<ui::TextView> m_textview;
    std::weak_ptr<ui::Button> m_emojiBtn;
    std::shared_ptr<ui::Button> m_addBtn;
    std::weak_ptr<ui::TableView> m_aTableView;
    std::shared_ptr<ui::View> m_Cellview;
    std::weak_ptr<ui::ScrollView> m_scrollView;
    std::weak_ptr<Activityview> m_Activity;
    // The picker and location manager are owned here, so they live as long as the composer and not
    // just the call that starts them.
    std::shared_ptr<kits::ImagePicker> m_imgPicker;
    std::shared_ptr<kits::LocationManager> m_locationManager;
};
