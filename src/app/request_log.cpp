/*
 * Defines the request category; by default only its info-level messages and above are shown.
 */
#include "app/request_log.h"

Q_LOGGING_CATEGORY(lcRequest, "kv.request", QtInfoMsg)
