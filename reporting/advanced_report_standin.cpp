#include "reporting/advanced_report.h"

#include <QString>

// Until the advanced report engine is built, advanced reports and the layout designer stop at
// the printer check.
int CheckPrinterDrivers(QWidget*)
{
    return 0;
}
int PrintAdvancedReport(QWidget*, ReportDefinition&)
{
    return 0;
}
int SelectReportLayout(QWidget*, QString& path)
{
    path.clear();
    return 0;
}
int DesignReportLayout(QWidget*, QString& path, bool)
{
    path.clear();
    return 0;
}
