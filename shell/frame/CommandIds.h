#pragma once

// Command identifiers of the main frame's menus, toolbars and hot keys. Each action
// carries its identifier, and the frame dispatches on it.
enum enCommandId : int {
    ID_PRO_NEW = 0x802D,
    ID_PRO_OPEN = 0x802E,
    ID_PRO_CLOSE = 0x802F,
    ID_FILE_SAVE_AS = 0xE104,
    ID_APP_EXIT = 0x8047,
    ID_PRO_SAVE_AS = 0x8046,
    ID_VIEW_CLASSVIEW = 0x86,
    ID_VIEW_OUTPUTWND = 0x95,
    ID_VIEW_OUTPUTALARM = 0xDC,
    ID_VIEW_OUTPUTSELECTPARA = 0xDE,
    ID_VIEW_RUNPARA = 0xE1,
    ID_VIEW_PROPERTIESWND = 0x96,
    ID_VIEW_HISTORYALARM = 0xDF,
    ID_VIEW_OUTPUTALARMHANDLE = 0x806F,
    ID_VIEW_OUTPUTUNIT = 0x8071,
    ID_VIEW_TOOLBAR = 0xE800,
    ID_VIEW_STATUS_BAR = 0xE801,
    ID_VIEW_TOTAL = 0x8075,
    ID_FUNCCODE_COMPARE = 0x8030,
    ID_FUNCCODE_FIND = 0x802C,
    ID_OPERATOR_RESETVIEW = 0x8045,
    ID_SOFT_SET = 0x8056,
    ID_PASSWORD = 0x807A,
    ID_MENU_OPERATE_ADD = 0x8049,
    ID_MENU_OPERATE_DEL = 0x8048,
    ID_MENU_OPERATE_OFFLINE = 0x800F,
    ID_MENU_OPERATE_ONLINE = 0x8010,
    ID_APP_ABOUT = 0xE140,
    ID_HELP_USER = 0x8084,
    ID_HELP_HELP = 0x8011,
    ID_EXTEND_ENTER = 0x8002,
    ID_EXTEND_LEAVE = 0x804B,
    ID_LANGUAGE_FIRST = 0x123,  // + position in the language list
    ID_DRIVE_SETCOMMU = 0x8101, // the drive item's context menu: link settings
    ID_VIEW_DARK = 0x8102,      // the dark palette on or off
    ID_FRAME_MONITOR = 0x8103,  // the frame monitor window
};

// Messages of the frame itself.
inline constexpr unsigned WM_EXTEND_MODE_CHANGED = 0x506;
