#include "reporting/report_options.h"

// Until the options sheet is built, a report runs with the definition as the command prepared
// it: the user is not asked.
int ShowReportOptions(QWidget*, ReportDefinition&, int, int)
{
    return 1;
}
