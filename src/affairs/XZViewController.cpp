#include "affairs/XZViewController.h"
