/*
 * Builds the About box from the dialog template that AboutBoxTemplate supplies.
 */
#include "app/about_dlg.h"

#include "app/resources/app_resources.h"

CAboutDlg::CAboutDlg() : CDialog(app::AboutBoxTemplate()) {}
