#pragma once

#include <mutex>
#include <string>

// Registers the device's push token with the content server's device registration. One shared instance, made on
// first use from any thread; the accessors are thread-safe.
class InstallStatisticsClass {
public:
    static InstallStatisticsClass& shareInstance();

    std::string AppID() const;
    void setAppID(std::string appID);
    std::string deviceid() const;
    void setDeviceid(std::string deviceid);

    // Main thread. Sends "appid=…&deviceid=…" to the registration address on a background thread, only once the
    // launch version check got a reply, and returns at once; the reply, or the failure, is logged on the main
    // thread, and nothing is retried.
    void InstallStatistics() const;

private:
    InstallStatisticsClass() = default;

    mutable std::mutex m_mutex;
    std::string m_AppID;
    std::string m_deviceid;
};
