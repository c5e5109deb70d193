#pragma once

#include "common/usermessages.h"

namespace lumora {

// Shows messages as topmost message boxes: errors with the error icon, confirmations with Yes and
// No (No is the default), notices with the information icon.
class WidgetMessages final : public UserMessages {
public:
    MessageAnswer show(MessageKind kind, const QString& text, const QString& caption) override;
};

} // namespace lumora
