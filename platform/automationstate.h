// What the automation seam holds; used by the modal services.
#pragma once

#include "automation.h"

namespace pmauto {

struct AutomationState {
    MessageBoxAnswer messageBoxAnswer;
    std::vector<MessageBoxSeen> boxes;
};

AutomationState& state();

}  // namespace pmauto
