/*
 * Keeps header lines in string slots that clear() leaves with their buffers, and links the first
 * m_count of them into curl_slist nodes only when list() is called.
 */
#include "platform/net/CurlFieldList.h"

namespace net {

std::string& CurlFieldList::nextLine()
{
    // A new slot is added only when every kept one is in use.
    if (m_count == m_lines.size())
        m_lines.emplace_back();
    std::string& line = m_lines[m_count++];
    line.clear();
    return line;
}

void CurlFieldList::add(std::string_view name, std::string_view value)
{
    std::string& line = nextLine();
    line.append(name);
    if (value.empty()) {
        line += ';';
        return;
    }
    line.append(": ");
    line.append(value);
}

void CurlFieldList::suppress(std::string_view name)
{
    std::string& line = nextLine();
    line.append(name);
    line += ':';
}

curl_slist* CurlFieldList::list()
{
    if (m_count == 0)
        return nullptr;
    // Linked only now: the lines' and the nodes' storage moves while the list grows.
    m_nodes.resize(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        m_nodes[i].data = m_lines[i].data();
        // With m_count 2, node 0 links to node 1 and node 1 ends the list.
        m_nodes[i].next = i + 1 < m_count ? &m_nodes[i + 1] : nullptr;
    }
    return m_nodes.data();
}

}
