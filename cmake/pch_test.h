#pragma once
#include "pch.h"
#include <QtWidgets/QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
