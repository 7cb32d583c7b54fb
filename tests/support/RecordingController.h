/*
 * A view controller that appends one "NAME.callback" entry to a caller-owned log for each view
 * loading, appearance and memory-warning callback, so that several controllers sharing one log
 * show the order in which these callbacks ran.
 */
#pragma once

#include "platform/ui/ViewController.h"

#include <string>
#include <vector>

namespace support {

// A controller that logs its view loading and appearance callbacks as "NAME.callback" into a shared log,
// for order checks.
class RecordingController : public ui::ViewController {
public:
    RecordingController(CreateKey key, std::string name, std::vector<std::string>* log)
        : ViewController(key)
        , m_name(std::move(name))
        , m_log(log)
    {
    }
    static std::shared_ptr<RecordingController> create(std::string name, std::vector<std::string>* log)
    {
        return make<RecordingController>(std::move(name), log);
    }

    void viewDidLoad() override { record("didLoad"); }
    void viewWillAppear(bool) override { record("willAppear"); }
    void viewDidAppear(bool) override { record("didAppear"); }
    void viewWillDisappear(bool) override { record("willDisappear"); }
    void viewDidDisappear(bool) override { record("didDisappear"); }
    void didReceiveMemoryWarning() override { record("memoryWarning"); }

private:
    void record(const char* what) { m_log->push_back(m_name + "." + what); }

    std::string m_name;
    // Not owned: the log must outlive the controller, as every callback writes to it.
    std::vector<std::string>* m_log;
};

}
