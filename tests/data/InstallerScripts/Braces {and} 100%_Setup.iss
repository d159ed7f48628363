[Setup]
AppName=Braces {{and} 100%
AppVersion=1.0 "beta" {{rc} 5%
AppPublisher=Your Company
AppComments=The "best" {{synth} at 100%
DefaultDirName=C:\Program Files\{{Alpha} 100%
DefaultGroupName=Braces {{and} 100%
OutputDir=.
OutputBaseFilename=Braces {and} 100%_Setup
Compression=lzma2
SolidCompression=yes
LicenseFile=@EULA@

[Languages]
Name: "english"; MessagesFile: "compiler:Default.isl"

[Messages]
WelcomeLabel2=Hello "friend" {you}%n100%% sure

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"

[Files]
Source: "..\VelmoraExports\Alpha {Synth} 50%.vst3\*"; DestDir: "{commoncf}\VST3\Alpha {{Synth} 50%.vst3"; Flags: ignoreversion recursesubdirs createallsubdirs

[Icons]
Name: "{group}\Alpha {{Synth} 50%"; Filename: "{commoncf}\VST3\Alpha {{Synth} 50%.vst3"
Name: "{autodesktop}\Alpha {{Synth} 50%"; Filename: "{commoncf}\VST3\Alpha {{Synth} 50%.vst3"; Tasks: desktopicon

[Run]
