#pragma once

// List styles, numbered as the list control's callers know them.
namespace platform {

constexpr unsigned LVS_REPORT = 0x0001u;
constexpr unsigned LVS_SINGLESEL = 0x0004u;
constexpr unsigned LVS_SHOWSELALWAYS = 0x0008u;
constexpr unsigned LVS_TYPEMASK = 0x0003u;

constexpr unsigned LVS_EX_FULLROWSELECT = 0x00000020u;

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

// Notification codes a list sends its view.
constexpr int NM_DBLCLK = -3;
constexpr int NM_RETURN = -4;
constexpr int NM_RCLICK = -5;

// Notification header passed to a view's notification handlers.
struct NMHDR {
    int code;
};

// What a list sends: the header, then the row and the column the notification concerns, -1
// for none (a click on empty space). A handler that wants them takes the header it is given
// as the start of this.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
};

}  // namespace platform
