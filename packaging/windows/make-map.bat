@echo off
rem Drop track files (.trk) onto this file: it writes a map page of them
rem beside the first one, named after it, and opens it in the browser.
rem With NAVLOG_NO_BROWSER set, it only writes the page.
setlocal
chcp 65001 >nul
if "%~1"=="" (
  echo Drop one or more track files onto this file.
  pause
  exit /b 1
)
set "page=%~dpn1-map.html"
"%~dp0navlog-export.exe" -f html -o "%page%" %*
if errorlevel 1 (
  pause
  exit /b 1
)
if not defined NAVLOG_NO_BROWSER start "" "%page%"
