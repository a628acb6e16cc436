#pragma once

// The teacher's side of class mode in one include: the login and queries, the class view made
// from their rows, and the desk that runs them on a worker.

#include "sumwick/school/classview.h"
#include "sumwick/school/teacherdesk.h"
#include "sumwick/school/teacherqueries.h"
