// Developer logging of the request record: every change of the pending request and every
// time-out. Silent unless switched on: QT_LOGGING_RULES="kv.request.debug=true".
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRequest)
