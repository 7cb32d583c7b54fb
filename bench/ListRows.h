#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>

namespace bench {

// A 10,000-row list cache as the content lists keep it: the rows under the key "collect1".
foundation::Dictionary tenThousandRows();

// A list reply of `rows` rows as the content server answers a list page, with room behind the text for the
// parser's padding (64 bytes), as a reply read into a padded buffer has.
std::string listReply(std::size_t rows);

}
