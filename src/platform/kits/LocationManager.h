#pragma once

#include "platform/ui/Device.h"

#include <memory>

namespace kits {

class LocationManager;

// What a location manager tells its delegate, on the main thread.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateToLocation(LocationManager&, const ui::LocationFix& /*newLocation*/) { }
};

// The phone's location service. While updating, one update with the device profile's fix is posted to the main run
// loop; without a fix none arrives. The delegate is held weakly. Main thread.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr double bestAccuracy = -1;

    static std::shared_ptr<LocationManager> create();

    std::shared_ptr<LocationManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double accuracy) { m_desiredAccuracy = accuracy; }
    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

private:
    std::weak_ptr<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = 100;
    double m_distanceFilter = 0;
    bool m_updating = false;
    // Tells a posted update apart from one of an earlier start.
    unsigned m_generation = 0;
};

}
