#pragma once

#include "app/RequestDeadline.h"
#include "platform/foundation/Value.h"

#include <ctime>
#include <string>

// Runs the JSON API requests that feed the lists and pictures: one synchronous GET per call, on the caller's
// thread, bounded by a RequestDeadline (one of its own unless the caller shares one), with no cache and no error reporting. A missing setting or reply field reads as
// "(null)".
class RQJson {
public:
    // Over the application delegate's settings and navigation entries; any thread once the launch is over.
    RQJson();
    RQJson(foundation::Value conDic, foundation::Array xmlArray);

    // The advert picture address: "iconurl" of the first row of the advert reply, or "(null)"; bounded by the
    // launch's time-out.
    std::string json1(const RequestDeadline& deadline = RequestDeadline::launch()) const;
    // The carousel rows ("Table" of the carousel reply), absent when there is no reply.
    foundation::Value pptJson() const;
    // The whole reply for one page of a block listing (news and products alike), absent when there is none.
    foundation::Value json(const foundation::Value& page, const foundation::Value& urlString,
        const RequestDeadline& deadline = RequestDeadline::standard()) const;
    foundation::Value json3(const foundation::Value& page, const foundation::Value& urlString,
        const RequestDeadline& deadline = RequestDeadline::standard()) const;
    // How many rows of the block changed between `startTime` and now, as text ("(null)" without a reply).
    std::string newsUpdatajosn(const foundation::Value& startTime, const foundation::Value& blockID,
        const RequestDeadline& deadline = RequestDeadline::standard()) const;
    std::string productUpdatajosn(const foundation::Value& startTime, const foundation::Value& blockID,
        const RequestDeadline& deadline = RequestDeadline::standard()) const;

    const foundation::Value& conDic() const { return m_conDic; }
    void setConDic(foundation::Value conDic) { m_conDic = std::move(conDic); }
    const foundation::Array& xmlArray() const { return m_xmlArray; }
    void setXmlArray(foundation::Array xmlArray) { m_xmlArray = std::move(xmlArray); }

    // The local calendar time written as the change-count request's end time ("2014-3-5 9:7:2").
    static std::string timeText(const std::tm& time);

private:
    std::string updateCount(const char* type, const foundation::Value& startTime, const foundation::Value& blockID,
        const RequestDeadline& deadline) const;
    foundation::Value pageReply(const foundation::Value& page, const foundation::Value& urlString,
        const RequestDeadline& deadline) const;

    foundation::Value m_conDic;
    foundation::Array m_xmlArray;
};
