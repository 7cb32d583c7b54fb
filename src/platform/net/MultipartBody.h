#pragma once

#include <string>
#include <vector>

namespace net {

// A multipart/form-data body: fields and files in the order added, each part introduced by the boundary
// and ended by CRLF, the whole closed by "--boundary--" and CRLF.
class MultipartBody {
public:
    // A fresh random boundary.
    MultipartBody();
    // A fixed boundary, which must not occur in any part (tests compare bodies byte for byte).
    explicit MultipartBody(std::string boundary);

    void addField(std::string name, std::string value);
    void addFile(std::string fieldName, std::string fileName, std::string contentType, std::string bytes);

    const std::string& boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=…", for the request's Content-Type.
    std::string contentType() const;
    std::string bytes() const;

    static std::string randomBoundary();

private:
    struct Part {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string content;
        bool isFile = false;
    };

    std::string m_boundary;
    std::vector<Part> m_parts;
};

}
