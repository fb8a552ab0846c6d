// Qt's own messages go to the log under the category "qt", so every line
// Zoriva writes has one form.
#pragma once

namespace zoriva {

void routeQtMessagesToLog();

}  // namespace zoriva
