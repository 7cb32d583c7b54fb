#pragma once

#include "platform/foundation/Value.h"

namespace bench {

// A 10,000-row list cache as the content lists keep it: the rows under the key "collect1".
foundation::Dictionary tenThousandRows();

}
