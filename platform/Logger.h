#pragma once

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

// The process-wide logger. It is set up while static objects are constructed, from
// "logconfig.properties" in the current directory on the default hierarchy, and holds
// the root logger. Without that file, warnings and errors go to standard error.
class CLogger {
public:
    static log4cplus::Logger& Root();

    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

private:
    CLogger();
    ~CLogger();

    log4cplus::Logger m_root;
};

#define ZLOG_DEBUG(expr) LOG4CPLUS_DEBUG(CLogger::Root(), __func__ << ": " << expr)
#define ZLOG_INFO(expr) LOG4CPLUS_INFO(CLogger::Root(), __func__ << ": " << expr)
#define ZLOG_WARN(expr) LOG4CPLUS_WARN(CLogger::Root(), __func__ << ": " << expr)
#define ZLOG_ERROR(expr) LOG4CPLUS_ERROR(CLogger::Root(), __func__ << ": " << expr)
