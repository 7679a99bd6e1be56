/*
 * Builds the single CLogger the first time Root is called, and a namespace-scope reference forces
 * that call during static initialisation. It configures log4cplus from the properties file when it
 * exists. Otherwise it adds a console appender to the root logger at warning level.
 */
#include "Logger.h"

#include <log4cplus/configurator.h>
#include <log4cplus/consoleappender.h>
#include <log4cplus/initializer.h>

#include <filesystem>

namespace {

constexpr const char* kConfigFile = "logconfig.properties";

} // namespace

CLogger::CLogger() {
    log4cplus::initialize();
    if (std::filesystem::exists(kConfigFile)) {
        log4cplus::PropertyConfigurator::doConfigure(kConfigFile);
        m_root = log4cplus::Logger::getRoot();
        return;
    }
    m_root = log4cplus::Logger::getRoot();
    // ConsoleAppender(true) writes to standard error.
    m_root.addAppender(log4cplus::SharedAppenderPtr(new log4cplus::ConsoleAppender(true)));
    m_root.setLogLevel(log4cplus::WARN_LOG_LEVEL);
}

CLogger::~CLogger() {
    log4cplus::deinitialize();
}

log4cplus::Logger& CLogger::Root() {
    static CLogger instance;
    return instance.m_root;
}

namespace {

// Configures logging during static initialisation, before any window or thread exists.
[[maybe_unused]] const log4cplus::Logger& g_rootAtStart = CLogger::Root();

} // namespace
