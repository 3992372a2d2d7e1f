#pragma once

#include <QImage>
#include <map>
#include <string>
#include <vector>

// The resources of a program as plain tables: menus, accelerators, toolbars and strings. The
// program fills them (app/resources); the frame turns them into Qt widgets and actions.
namespace platform {

enum MenuItemFlags : unsigned {
    MF_STRING = 0,
    MF_SEPARATOR = 1u << 0,
    MF_GRAYED = 1u << 1,
};

struct MenuItemResource {
    const char* text;  // "&" marks the access key, "\t" separates the key shown at the right
    unsigned command;
    unsigned flags = MF_STRING;
};

struct PopupResource {
    const char* text;
    std::vector<MenuItemResource> items;
};

struct MenuResource {
    std::vector<PopupResource> popups;
};

// One accelerator: a key combination in Qt's portable text form ("Ctrl+N", "Shift+Del").
struct AccelResource {
    const char* keys;
    unsigned command;
};

struct ToolbarResource {
    int buttonWidth;
    int buttonHeight;
    std::vector<unsigned> buttons;  // ID_SEPARATOR (0) for a gap
    // One strip of button images side by side, on the background colour below, drawn at a
    // whole scale: 1 for the button size above, 2 for a 200 % screen.
    QImage (*bitmap)(int scale);
    QRgb background;
};

// Everything a program registers under its resource numbers.
struct ResourceTables {
    std::map<unsigned, MenuResource> menus;
    std::map<unsigned, std::vector<AccelResource>> accelerators;
    std::map<unsigned, ToolbarResource> toolbars;
    std::map<unsigned, std::string> strings;
    QImage (*icon)(int size) = nullptr;

    // The string with this number, or an empty one.
    std::string LoadString(unsigned id) const;
};

// A command's string holds its status-bar prompt and, after "\n", its tooltip.
std::string PromptOf(const std::string& commandString);
std::string TooltipOf(const std::string& commandString);

// Field `index` (0-based) of a "\n"-separated document string; empty when absent.
std::string DocStringField(const std::string& docString, int index);

}  // namespace platform
