/*
 * Supplies the menu, keys, toolbar, texts and icon of the program and the layout of the About box
 * as tables. Command numbers tie them together: a menu item, its key, its button and its prompt
 * share one ID. Resources gathers the tables, filing menu, keys and toolbar under IDR_MAINFRAME,
 * which the document template in InitInstance also names.
 */
#include "app/resources/app_resources.h"

#include "app/resources/app_icon.h"
#include "app/resources/resource.h"
#include "app/resources/toolbar_bitmap.h"
#include "platform/core/command_ids.h"
#include "platform/core/services.h"
#include "ui/command_ids.h"

namespace app {

namespace {

using namespace platform;

// An ampersand marks the letter that picks an item, so letters should differ within a menu: Datei
// already uses N, f, p, u and B. The text after the tab names the key for the user; a changed key
// must be changed in MainAccelerators too.
MenuResource MainMenu() {
    return {{
        {"&Datei",
         {
             {"&Neu\tStrg+N", ID_FILE_NEW},
             {"Ö&ffnen...\tStrg+O", ID_FILE_OPEN},
             {"S&peichern\tStrg+S", ID_FILE_SAVE},
             {"Speichern &unter...", ID_FILE_SAVE_AS},
             {nullptr, 0, MF_SEPARATOR},
             {"Letzte Datei", ID_FILE_MRU_FILE1, MF_GRAYED},
             {nullptr, 0, MF_SEPARATOR},
             {"&Beenden", ID_APP_EXIT},
         }},
        {"&Bearbeiten",
         {
             {"&Neuen Auftrag anlegen...\tStrg+A", ID_ORDER_NEW},
             {"&Status ändern...\tStrg+M", ID_ORDER_STATUS},
             {"&Erledigte Aufträge löschen...\tStrg+D", ID_ORDER_DELETE_DONE},
             {nullptr, 0, MF_SEPARATOR},
             {"&Auftrag anzeigen...\tStrg+U", ID_ORDER_SHOW},
         }},
        {"&Ansicht",
         {
             {"&Symbolleiste", ID_VIEW_TOOLBAR},
             {"S&tatusleiste", ID_VIEW_STATUS_BAR},
         }},
        {"&?",
         {
             {"Inf&o über Zelmora...", ID_APP_ABOUT},
         }},
    }};
}

// Keys are spelled with Ctrl here where the menu shows Strg. Two keys may send one command, as
// Ctrl+C and Ctrl+Ins do.
std::vector<AccelResource> MainAccelerators() {
    return {
        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},
        {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},
        {"Ctrl+A", ID_ORDER_NEW},
        {"Ctrl+M", ID_ORDER_STATUS},
        {"Ctrl+D", ID_ORDER_DELETE_DONE},
        {"Ctrl+U", ID_ORDER_SHOW},
        // The edit and pane keys send commands that nothing here handles.
        {"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+Ins", ID_EDIT_COPY},
        {"Ctrl+X", ID_EDIT_CUT},
        {"Shift+Del", ID_EDIT_CUT},
        {"Ctrl+V", ID_EDIT_PASTE},
        {"Shift+Ins", ID_EDIT_PASTE},
        {"Ctrl+Z", ID_EDIT_UNDO},
        {"Alt+Backspace", ID_EDIT_UNDO},
        {"F6", ID_NEXT_PANE},
        {"Shift+F6", ID_PREV_PANE},
    };
}

// The buttons must keep the order of the images in DrawToolbarBitmap. ID_SEPARATOR has no image,
// so ID_ORDER_NEW stands fifth here but uses image 3, counted from 0. Another button also needs a
// larger kToolbarImageCount.
ToolbarResource MainToolbar() {
    return {kToolbarButtonWidth,
            kToolbarButtonHeight,
            {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_ORDER_NEW, ID_ORDER_STATUS,
             ID_ORDER_DELETE_DONE},
            &DrawToolbarBitmap,
            kToolbarBackground};
}

std::map<unsigned, std::string> StringTable() {
    // In a command's text the long prompt comes before the newline and the short tooltip after it.
    // The IDR_MAINFRAME entry is MFC's document string, whose fields are known by position, so its
    // newlines must all stay.
    std::map<unsigned, std::string> strings = {
        {IDR_MAINFRAME,
         "Zelmora\n\nAufträge\nAufträge (*.zmr)\n.zmr\nZelmora.Document\nZelmora Document"},
        {AFX_IDS_APP_TITLE, "Zelmora"},
        {AFX_IDS_IDLEMESSAGE, "Bereit"},
        {ID_ORDER_NEW, "Erstellt einen neuen Auftrag.\nNeuer Auftrag"},
        {ID_ORDER_STATUS, "Ändert den Status des aktuellen Auftrag.\nStatus ändern"},
        {ID_ORDER_DELETE_DONE, "Löscht alle erledigten Aufträge.\nLöschen"},
        {ID_ORDER_SHOW, "Zeigt den aktuellen Auftrag an.\nAuftrag anzeigen"},
        {ID_FILE_NEW, "Erstellt ein neues Dokument.\nNeu"},
        {ID_FILE_OPEN, "Öffnet ein bestehendes Dokument.\nÖffnen"},
        {ID_FILE_SAVE, "Speichert das aktive Dokument.\nSpeichern"},
        {ID_FILE_SAVE_AS, "Speichert das aktive Dokument unter neuem Namen.\nSpeichern unter"},
        {ID_APP_ABOUT, "Zeigt Programm-Informationen, Versionsnummer und Copyright an.\nInfo"},
        {ID_APP_EXIT,
         "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.\nBeenden"},
        {ID_VIEW_TOOLBAR, "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein-/ausschalten"},
        {ID_VIEW_STATUS_BAR,
         "Blendet die Statusleiste ein oder aus.\nStatusleiste ein-/ausschalten"},
        {ID_INDICATOR_CAPS, "UF"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "RF"},
        {61184, "Ändert die Fenstergröße."},
        {61185, "Ändert die Position des Fensters."},
        {61186, "Verkleinert das Fenster zu einem Symbol."},
        {61187, "Vergrößert das Fenster zu voller Größe."},
        {61188, "Wechselt zum nächsten Dokumentfenster."},
        {61189, "Wechselt zum vorherigen Dokumentfenster."},
        {61190, "Schließt das aktive Fenster und fordert zur Dokumentspeicherung auf."},
        {61202, "Stellt das Fenster in seiner normalen Größe wieder her."},
        {61203, "Aktiviert die Task-Liste."},
    };
    // Counts on the recent-file numbers running without a gap; emplace would keep a text already
    // set above.
    for (unsigned id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE16; ++id) {
        strings.emplace(id, "Öffnet dieses Dokument.");
    }
    return strings;
}

}  // namespace

// The constructor of the global theApp calls this before main, so the tables are a static inside
// the function, ready whatever the order of global initialisation. They hold the drawing functions
// as pointers, so nothing is painted that early.
const platform::ResourceTables& Resources() {
    static const ResourceTables tables = [] {
        ResourceTables built;
        built.menus.emplace(IDR_MAINFRAME, MainMenu());
        built.accelerators.emplace(IDR_MAINFRAME, MainAccelerators());
        built.toolbars.emplace(IDR_MAINFRAME, MainToolbar());
        built.strings = StringTable();
        built.icon = &DrawAppIcon;
        return built;
    }();
    return tables;
}

// Each control gives x, y, width and height after its text. The OK button ends at 178 + 50 = 228,
// leaving 7 of the width of 235, the same as its top margin.
const platform::DialogTemplate& AboutBoxTemplate() {
    static const DialogTemplate about = {
        IDD_ABOUTBOX,
        "Info über Zelmora",
        235,
        55,
        "MS Sans Serif",
        8,
        {
            {ControlKind::LText, IDC_STATIC, "Zelmora Version 1.0", 14, 10, 119, 8, SS_NOPREFIX},
            {ControlKind::LText, IDC_STATIC, "Copyright (C) 2025", 14, 22, 150, 8, StyleNone},
            {ControlKind::DefPushButton, IDOK, "OK", 178, 7, 50, 14, WS_TABSTOP | WS_GROUP},
            {ControlKind::LText, IDC_STATIC, "Stand: Januar 2025", 14, 33, 119, 8, StyleNone},
        },
    };
    return about;
}

}  // namespace app
