#pragma once
// What project databases and their copies use of the measurements, in one
// registration that every start-up calls (the service's and the developer
// tool's), so that a project opened, copied or mailed by either carries its
// measurement description and data.

namespace stavix {

// The classes of the measurement description and of measured data; a
// project database's own description and tables; deleting, copying and
// converting the measurement data and data types of a project database.
void RegisterProjectMeasurementServices();

}  // namespace stavix
