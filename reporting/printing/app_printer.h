#pragma once

// The printer the program prints on unless a print dialog picks another. It starts as the
// system's default printer; the printer, paper, orientation and margins chosen in a print or page
// set-up dialog are kept for the rest of the session, so the next job starts from them and a job
// that prints without a dialog prints there.

class QPrinter;
class QWidget;

/// The application's printer settings.
QPrinter& ApplicationPrinter();

/// Gives `job` the application's printer (or file output) and page layout.
void UseApplicationPrinter(QPrinter& job);

/// Keeps the printer (or file output) and page layout of `chosen` as the application's.
void KeepApplicationPrinter(const QPrinter& chosen);

/// The application's page set-up dialog over its printer; true when the user accepted it.
bool ShowApplicationPageSetup(QWidget* owner);
