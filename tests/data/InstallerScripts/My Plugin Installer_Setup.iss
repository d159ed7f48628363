[Setup]
AppName=My Plugin Installer
AppVersion=1.0.0
AppPublisher=Your Company
AppComments=Install My Plugin
DefaultDirName=C:\Program Files\My Plugin
DefaultGroupName=My Plugin Installer
OutputDir=.
OutputBaseFilename=My Plugin Installer_Setup
Compression=lzma2
SolidCompression=yes

[Languages]
Name: "english"; MessagesFile: "compiler:Default.isl"

[Messages]
WelcomeLabel2=Welcome to the My Plugin installer.%n%nThis will install My Plugin on your system.

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"

[Files]
Source: "..\VelmoraExports\My Plugin.vst3\*"; DestDir: "{commoncf}\VST3\My Plugin.vst3"; Flags: ignoreversion recursesubdirs createallsubdirs

[Icons]
Name: "{group}\My Plugin"; Filename: "{commoncf}\VST3\My Plugin.vst3"
Name: "{autodesktop}\My Plugin"; Filename: "{commoncf}\VST3\My Plugin.vst3"; Tasks: desktopicon

[Run]
