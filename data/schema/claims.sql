-- Claims database of the claims application, at the level the current components
-- expect. Types follow the Jet declarations: MONEY for currency, BIT for yes/no
-- (0/1), DATETIME for dates kept as "yyyy-mm-dd HH:MM:SS" text, LONGTEXT for memos.
-- Text compares without regard to case, as in the claims application's own
-- database: 'FrontDesk' = 'frontdesk', status 's' = 'S'.

CREATE TABLE ClaimBatches (
  BatchID INTEGER PRIMARY KEY,
  BatchNumber VARCHAR(50) COLLATE NOCASE,
  Status VARCHAR(1) COLLATE NOCASE,
  StatusDate DATETIME,
  InterchangeControlNumber VARCHAR(9) COLLATE NOCASE,
  FileReportXML LONGTEXT COLLATE NOCASE,
  CreationDate DATETIME
);
CREATE INDEX ClaimBatches_ControlNumber ON ClaimBatches (InterchangeControlNumber);

CREATE TABLE Claims (
  ClaimID INTEGER PRIMARY KEY,
  Status VARCHAR(1) COLLATE NOCASE,
  StatusDate DATETIME,
  BatchID INTEGER NOT NULL DEFAULT 0,
  BatchNumber VARCHAR(50) COLLATE NOCASE,
  ClaimNumber VARCHAR(38) COLLATE NOCASE,
  InterchangeControlNumber VARCHAR(9) COLLATE NOCASE,
  InsuredID INTEGER,
  PatientID INTEGER,
  SecondaryInsuredID INTEGER,
  PayerID INTEGER,
  RendProvPayerInfo INTEGER DEFAULT 0,
  SecondaryPayerID INTEGER DEFAULT 0,
  BillingProviderID INTEGER DEFAULT 0,
  RenderingProviderID INTEGER DEFAULT 0,
  ReferringProviderID INTEGER DEFAULT 0,
  OtherFacilityID INT,
  Username VARCHAR(50) COLLATE NOCASE,
  CreationDate DATETIME,
  InsuredPatientRelation VARCHAR(2) COLLATE NOCASE,
  PriPayerIDResp INT NOT NULL DEFAULT 1,
  SecPayerIDResp INT NOT NULL DEFAULT 2,
  TerPayerIDResp INT NOT NULL DEFAULT 3,
  FilingIndicator VARCHAR(2) COLLATE NOCASE,
  FilingIndicatorSec VARCHAR(2) COLLATE NOCASE,
  FilingIndicatorTer VARCHAR(2) COLLATE NOCASE,
  ClaimTotal MONEY,
  AmountPaid MONEY,
  Facility VARCHAR(2) COLLATE NOCASE,
  CondRelAutoAccident BIT DEFAULT 0,
  CondRelEmployment BIT DEFAULT 0,
  CondRelOtherAccident BIT DEFAULT 0,
  CondRelAnotherParty BIT DEFAULT 0,
  CondRelAutoAccidentState VARCHAR(2) COLLATE NOCASE,
  DateOfCurrent DATETIME,
  CurrentProblem INTEGER DEFAULT 1,
  SimiliarIllnessDate DATETIME,
  UnableToWorkStartDate DATETIME,
  UnableToWorkEndDate DATETIME,
  HospitalizationStartDate DATETIME,
  HospitalizationEndDate DATETIME,
  PriorAuthNumber VARCHAR(30) COLLATE NOCASE,
  MedicaidResubmitCode VARCHAR(30) COLLATE NOCASE,
  ReferralNumber VARCHAR(25) COLLATE NOCASE,
  DiagCode1 VARCHAR(10) COLLATE NOCASE,
  DiagCode2 VARCHAR(10) COLLATE NOCASE,
  DiagCode3 VARCHAR(10) COLLATE NOCASE,
  DiagCode4 VARCHAR(10) COLLATE NOCASE,
  DiagCode5 VARCHAR(10) COLLATE NOCASE,
  DiagCode6 VARCHAR(10) COLLATE NOCASE,
  DiagCode7 VARCHAR(10) COLLATE NOCASE,
  DiagCode8 VARCHAR(10) COLLATE NOCASE,
  OtherFacilityType VARCHAR(3) COLLATE NOCASE,
  OtherFacilityName VARCHAR(60) COLLATE NOCASE,
  OtherFacilityAddress VARCHAR(55) COLLATE NOCASE,
  OtherFacilityCity VARCHAR(30) COLLATE NOCASE,
  OtherFacilityState VARCHAR(2) COLLATE NOCASE,
  OtherFacilityZipCode VARCHAR(15) COLLATE NOCASE,
  Remarks VARCHAR(80) COLLATE NOCASE,
  AmbPatientWeight VARCHAR(10) COLLATE NOCASE,
  AmbTranspCode VARCHAR(1) COLLATE NOCASE,
  AmbTranspReason VARCHAR(1) COLLATE NOCASE,
  AmbTranspDistance VARCHAR(15) COLLATE NOCASE,
  AmbReasonDesc VARCHAR(80) COLLATE NOCASE,
  AmbHospAdmDate DATETIME,
  AmbPatientCod VARCHAR(2) COLLATE NOCASE,
  SpinalConditionCode VARCHAR(2) COLLATE NOCASE,
  SpinalCondDesc VARCHAR(80) COLLATE NOCASE,
  SpinalXRays VARCHAR(1) COLLATE NOCASE,
  SpinalAcuteDate DATETIME,
  SpinalInitTreatDate DATETIME,
  SpinalLastXRayDate DATETIME,
  SpinalLastSeenDate DATETIME,
  HomeBoundInd BIT DEFAULT 0,
  SecondaryPayerOtherID VARCHAR(30) COLLATE NOCASE,
  SecondaryPayerOtherIDQual VARCHAR(2) COLLATE NOCASE,
  TerciaryPayerOtherID VARCHAR(30) COLLATE NOCASE,
  TerciaryPayerOtherIDQual VARCHAR(2) COLLATE NOCASE,
  PayMethod VARCHAR(1) COLLATE NOCASE DEFAULT '0',
  PaymentInfo VARCHAR(100) COLLATE NOCASE
);
CREATE INDEX Claims_BatchStatus ON Claims (BatchID, Status);
CREATE INDEX Claims_ControlNumber ON Claims (InterchangeControlNumber);
CREATE INDEX Claims_ClaimNumber ON Claims (ClaimNumber);

CREATE TABLE ClaimsDetails (
  ClaimID INTEGER NOT NULL,
  LineID INTEGER NOT NULL,
  ProcedureCode VARCHAR(10) COLLATE NOCASE,
  ProcedureModifier1 VARCHAR(2) COLLATE NOCASE,
  ProcedureModifier2 VARCHAR(2) COLLATE NOCASE,
  ProcedureModifier3 VARCHAR(2) COLLATE NOCASE,
  ProcedureModifier4 VARCHAR(2) COLLATE NOCASE,
  Charges MONEY,
  Measure VARCHAR(2) COLLATE NOCASE,
  DaysOrUnits REAL,
  PlaceOfService VARCHAR(2) COLLATE NOCASE,
  DiagnosisCodeID INTEGER,
  DiagnosisCodeID2 INT,
  DiagnosisCodeID3 INT,
  DiagnosisCodeID4 INT,
  Emergency BIT DEFAULT 0,
  FamilyPlan BIT DEFAULT 0,
  ServiceDateFrom DATETIME,
  ServiceDateTo DATETIME,
  OutsideFacilityID INTEGER DEFAULT 0,
  OrderingProviderID INTEGER DEFAULT 0,
  ItemNotes VARCHAR(80) COLLATE NOCASE,
  Rate DECIMAL(18, 8),
  ServiceType VARCHAR(10) COLLATE NOCASE,
  CMNType VARCHAR(2) COLLATE NOCASE,
  CMNDaysMN VARCHAR(5) COLLATE NOCASE,
  CMNRentAmt MONEY,
  CMNPurchAmt MONEY,
  CMNRentFrq VARCHAR(1) COLLATE NOCASE,
  CMNMonthsDME VARCHAR(5) COLLATE NOCASE,
  CMNBeginDate DATETIME,
  CMNRevisionDate DATETIME,
  CMNRecertDate DATETIME,
  CMNTestCode VARCHAR(3) COLLATE NOCASE,
  CMNTestResult VARCHAR(12) COLLATE NOCASE,
  CMNTestCode2 VARCHAR(3) COLLATE NOCASE,
  CMNTestResult2 VARCHAR(12) COLLATE NOCASE,
  DMERCInfoID INTEGER DEFAULT 0,
  DMERCCategory VARCHAR(2) COLLATE NOCASE,
  DMERCBloodTest VARCHAR(2) COLLATE NOCASE,
  DMERCBloodTestDate DATETIME,
  DMERCBloodTestQty VARCHAR(10) COLLATE NOCASE,
  DMERCOxyTestResult VARCHAR(1) COLLATE NOCASE,
  DMERCOxyTestCond VARCHAR(2) COLLATE NOCASE,
  DMERCEquipSide INT DEFAULT 0,
  COBOTAFAmt MONEY,
  COBAlwdAmt MONEY,
  COBPaidAmt MONEY,
  COBPaidDate DATETIME
);
CREATE INDEX ClaimsDetails_ClaimLine ON ClaimsDetails (ClaimID, LineID);

CREATE TABLE ClaimsDetailsCAS (
  ClaimID INT NOT NULL,
  LineID INT NOT NULL,
  GroupCode VARCHAR(2) COLLATE NOCASE NOT NULL,
  CodeValue VARCHAR(5) COLLATE NOCASE NOT NULL,
  Amount MONEY NOT NULL,
  CONSTRAINT PK_ClaimsDetailsCAS PRIMARY KEY (ClaimID, LineID, GroupCode, CodeValue)
);

CREATE TABLE Members (
  MemberID INTEGER PRIMARY KEY,
  EntityType VARCHAR(1) COLLATE NOCASE,
  LastName VARCHAR(60) COLLATE NOCASE,
  FirstName VARCHAR(35) COLLATE NOCASE,
  MiddleName VARCHAR(25) COLLATE NOCASE,
  AddressLine1 VARCHAR(55) COLLATE NOCASE,
  AddressLine2 VARCHAR(55) COLLATE NOCASE,
  City VARCHAR(30) COLLATE NOCASE,
  State VARCHAR(2) COLLATE NOCASE,
  ZipCode VARCHAR(15) COLLATE NOCASE,
  BirthDate DATETIME,
  Sex VARCHAR(1) COLLATE NOCASE,
  SSN VARCHAR(11) COLLATE NOCASE,
  Weight VARCHAR(10) COLLATE NOCASE,
  PregnancyInd VARCHAR(1) COLLATE NOCASE,
  InfoReleaseCode VARCHAR(1) COLLATE NOCASE,
  RelCond VARCHAR(2) COLLATE NOCASE
);

CREATE TABLE MemberNoXPayers (
  MemberID INTEGER NOT NULL,
  PayerID INTEGER NOT NULL,
  MemberNo VARCHAR(30) COLLATE NOCASE,
  GroupNo VARCHAR(30) COLLATE NOCASE,
  GroupName VARCHAR(60) COLLATE NOCASE,
  InsuranceTypeCode VARCHAR(2) COLLATE NOCASE
);
CREATE INDEX MemberNoXPayers_MemberPayer ON MemberNoXPayers (MemberID, PayerID);

CREATE TABLE PayerInfo (
  PayerInfoID INTEGER PRIMARY KEY,
  PayerID INTEGER NOT NULL DEFAULT 0,
  ProviderID INTEGER NOT NULL DEFAULT 0,
  Identifier VARCHAR(30) COLLATE NOCASE,
  Qualifier VARCHAR(3) COLLATE NOCASE,
  PlanID VARCHAR(60) COLLATE NOCASE
);
CREATE INDEX PayerInfo_ProviderPayer ON PayerInfo (ProviderID, PayerID);

CREATE TABLE MasterProviders (
  ProviderID INTEGER PRIMARY KEY,
  EntityTypeID VARCHAR(1) COLLATE NOCASE,
  Name VARCHAR(60) COLLATE NOCASE,
  LastName VARCHAR(60) COLLATE NOCASE,
  FirstName VARCHAR(35) COLLATE NOCASE,
  MiddleName VARCHAR(25) COLLATE NOCASE,
  NamePrefix VARCHAR(10) COLLATE NOCASE,
  NameSuffix VARCHAR(10) COLLATE NOCASE,
  TaxonomyCode VARCHAR(30) COLLATE NOCASE,
  AddressLine1 VARCHAR(55) COLLATE NOCASE,
  AddressLine2 VARCHAR(55) COLLATE NOCASE,
  City VARCHAR(30) COLLATE NOCASE,
  State VARCHAR(2) COLLATE NOCASE,
  ZipCode VARCHAR(15) COLLATE NOCASE,
  Country VARCHAR(3) COLLATE NOCASE,
  Phone VARCHAR(20) COLLATE NOCASE,
  Identifier VARCHAR(30) COLLATE NOCASE,
  IdentifierType VARCHAR(3) COLLATE NOCASE,
  EtinType VARCHAR(2) COLLATE NOCASE,
  ETIN VARCHAR(30) COLLATE NOCASE,
  UseNPI BIT,
  NPINumber VARCHAR(15) COLLATE NOCASE,
  CLIANumber VARCHAR(30) COLLATE NOCASE,
  MammographyCert VARCHAR(30) COLLATE NOCASE,
  MedicareAssignment VARCHAR(1) COLLATE NOCASE,
  IsBilling BIT DEFAULT 0,
  IsRendering BIT DEFAULT 0,
  IsReferring BIT DEFAULT 0,
  Active BIT DEFAULT 1
);

CREATE TABLE Entities (
  EntityID INTEGER PRIMARY KEY,
  EntityTypeID VARCHAR(1) COLLATE NOCASE,
  IdentifierCode VARCHAR(1) COLLATE NOCASE,
  Identifier VARCHAR(30) COLLATE NOCASE,
  IdentifierType VARCHAR(2) COLLATE NOCASE,
  ApplicationID VARCHAR(15) COLLATE NOCASE,
  SSN VARCHAR(11) COLLATE NOCASE,
  ETIN VARCHAR(30) COLLATE NOCASE,
  StrName VARCHAR(60) COLLATE NOCASE,
  LastName VARCHAR(60) COLLATE NOCASE,
  FirstName VARCHAR(35) COLLATE NOCASE,
  MiddleName VARCHAR(25) COLLATE NOCASE,
  NamePrefix VARCHAR(10) COLLATE NOCASE,
  NameSuffix VARCHAR(10) COLLATE NOCASE,
  AccountName VARCHAR(60) COLLATE NOCASE,
  ProviderTypeID INTEGER,
  TaxonomyCode VARCHAR(30) COLLATE NOCASE,
  AddressLine1 VARCHAR(55) COLLATE NOCASE,
  AddressLine2 VARCHAR(55) COLLATE NOCASE,
  City VARCHAR(30) COLLATE NOCASE,
  State VARCHAR(2) COLLATE NOCASE,
  Zip VARCHAR(15) COLLATE NOCASE,
  Country VARCHAR(3) COLLATE NOCASE,
  PlanID VARCHAR(60) COLLATE NOCASE,
  SwitchID VARCHAR(30) COLLATE NOCASE,
  BillingProviderID INTEGER,
  Active BIT DEFAULT 1,
  CreationDate DATETIME,
  LastUpdate DATETIME,
  PayToProviderID INTEGER,
  ProvidesEligibility BIT DEFAULT 0
);
CREATE INDEX Entities_ETIN ON Entities (ETIN);

CREATE TABLE Users (
  UserID INTEGER PRIMARY KEY,
  EntityID INTEGER,
  Username VARCHAR(50) COLLATE NOCASE,
  [Password] VARCHAR(50) COLLATE NOCASE,
  [Name] VARCHAR(60) COLLATE NOCASE,
  Phone VARCHAR(20) COLLATE NOCASE,
  [Email] VARCHAR(80) COLLATE NOCASE,
  UserTypeID INTEGER,
  RestrictionsList VARCHAR(255) COLLATE NOCASE,
  [Blocked] BIT DEFAULT 0,
  [Active] BIT DEFAULT 1,
  LastUpdate DATETIME,
  UserCreationDate DATETIME,
  UserExpirationDate DATETIME,
  InactivityDaysCount INTEGER,
  IsWebUser BIT DEFAULT 0,
  MustChangePwd BIT DEFAULT 0
);
CREATE INDEX Users_Username ON Users (Username);

CREATE TABLE OutsideFacilities (
  OutsideFacilityID INTEGER PRIMARY KEY,
  FacilityType VARCHAR(3) COLLATE NOCASE,
  FacilityName VARCHAR(60) COLLATE NOCASE,
  Address VARCHAR(55) COLLATE NOCASE,
  City VARCHAR(30) COLLATE NOCASE,
  State VARCHAR(2) COLLATE NOCASE,
  ZipCode VARCHAR(15) COLLATE NOCASE,
  PrimaryID VARCHAR(80) COLLATE NOCASE,
  PrimaryIDQual VARCHAR(2) COLLATE NOCASE,
  SecondaryID VARCHAR(30) COLLATE NOCASE,
  SecondaryIDQual VARCHAR(2) COLLATE NOCASE,
  OutsideFacilityType INT DEFAULT 0,
  CLIANumber VARCHAR(30) COLLATE NOCASE,
  PurchServProvNumber VARCHAR(30) COLLATE NOCASE
);

CREATE TABLE DMERCForms (
  FormID INTEGER PRIMARY KEY,
  [Code] VARCHAR(10) COLLATE NOCASE,
  [Name] VARCHAR(80) COLLATE NOCASE,
  [Active] BIT DEFAULT 1
);

CREATE TABLE DMERCFormsFields (
  FormID INTEGER NOT NULL,
  FieldID INTEGER NOT NULL,
  [Label] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(10) COLLATE NOCASE,
  [Type] INTEGER,
  PRIMARY KEY (FormID, FieldID)
);

CREATE TABLE DMERCFormsValues (
  FormID INTEGER NOT NULL,
  FieldID INTEGER NOT NULL,
  DMERCInfoID INTEGER NOT NULL,
  FieldValue VARCHAR(255) COLLATE NOCASE,
  PRIMARY KEY (DMERCInfoID, FormID, FieldID)
);

-- Body comes last: with a value stored after it, SQLite would build the whole row,
-- body and all, in memory; last, the body is written straight into its place.
CREATE TABLE Outbox (
  MsgID INTEGER PRIMARY KEY AUTOINCREMENT,
  Username VARCHAR(50) COLLATE NOCASE,
  DocNo VARCHAR(50) COLLATE NOCASE,
  DocID INTEGER,
  CreationDate DATETIME,
  Errors INTEGER DEFAULT 0,
  PostStarted DATETIME,
  Body LONGTEXT COLLATE NOCASE
);

CREATE TABLE Message (
  MessageID INTEGER PRIMARY KEY AUTOINCREMENT,
  Username VARCHAR(50) COLLATE NOCASE,
  DocNo VARCHAR(50) COLLATE NOCASE,
  DocID INTEGER,
  Body LONGTEXT COLLATE NOCASE,
  MsgDate DATETIME,
  CreationDate DATETIME,
  StatusID INTEGER,
  IncMsg INTEGER DEFAULT 0
);

CREATE TABLE ErrorLog (
  ErrorLogID INTEGER PRIMARY KEY AUTOINCREMENT,
  Message VARCHAR(255) COLLATE NOCASE,
  [Name] VARCHAR(50) COLLATE NOCASE,
  DataElement VARCHAR(50) COLLATE NOCASE,
  ErrorData VARCHAR(255) COLLATE NOCASE,
  ErrorLevel VARCHAR(10) COLLATE NOCASE,
  IntCtrlNumber VARCHAR(20) COLLATE NOCASE,
  DocumentID VARCHAR(15) COLLATE NOCASE,
  ReferenceNumber VARCHAR(30) COLLATE NOCASE,
  ErrorCode INTEGER
);

CREATE TABLE Codes_ICD9 (
  [Code] VARCHAR(10) COLLATE NOCASE,
  [Description] VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE Codes_ProcedureCodes (
  [Code] VARCHAR(10) COLLATE NOCASE,
  [Description] VARCHAR(255) COLLATE NOCASE,
  [Level] VARCHAR(10) COLLATE NOCASE,
  [Type] VARCHAR(10) COLLATE NOCASE
);

CREATE TABLE Codes_Facilities (
  Code VARCHAR(2) COLLATE NOCASE PRIMARY KEY,
  Description VARCHAR(80) COLLATE NOCASE,
  Priority INTEGER DEFAULT 0
);

-- Tables of the claims application that only the service pack touches.
CREATE TABLE ProcedureRates (
  ProcedureCode VARCHAR(10) COLLATE NOCASE,
  PayerID INTEGER,
  PriceLocal DECIMAL(18, 8),
  PriceQvl DECIMAL(18, 8)
);

CREATE TABLE EligBenefitsTemp (
  InfoValue VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE RecurringClaims (
  ClaimID INT NOT NULL,
  BeginDate DATETIME,
  NextDate DATETIME,
  NextClaim INT,
  TotalClaims INT,
  BuyEquipment INT,
  RentOrPurchase INT,
  EquipCondition INT,
  InsulineDep INT,
  CreationDate DATETIME,
  Active BIT,
  CONSTRAINT PK_RecurringClaims PRIMARY KEY (ClaimID)
);

CREATE TABLE RecurringClaimsChilds (
  ParentClaimID INT NOT NULL,
  ChildClaimID INT NOT NULL,
  ClaimOrderNum INT NOT NULL,
  CreationDate DATETIME,
  CONSTRAINT PK_RecurringClaimsChilds PRIMARY KEY (ParentClaimID, ChildClaimID, ClaimOrderNum)
);

CREATE TABLE CreditCardPayments (
  PaymentID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransType VARCHAR(1) COLLATE NOCASE,
  TransDate DATETIME,
  ClaimID INT,
  UserName VARCHAR(20) COLLATE NOCASE,
  CardHolder VARCHAR(30) COLLATE NOCASE,
  CardNum VARCHAR(4) COLLATE NOCASE,
  CardExp VARCHAR(4) COLLATE NOCASE,
  Amount MONEY,
  Reference VARCHAR(30) COLLATE NOCASE,
  PatientName VARCHAR(30) COLLATE NOCASE,
  ClaimAmt MONEY,
  ClaimDate VARCHAR(10) COLLATE NOCASE,
  Comments VARCHAR(255) COLLATE NOCASE,
  RespCode VARCHAR(20) COLLATE NOCASE,
  RespAuthNum VARCHAR(20) COLLATE NOCASE,
  RespRefNum VARCHAR(20) COLLATE NOCASE,
  RespCardType VARCHAR(20) COLLATE NOCASE,
  RespBatchNum VARCHAR(20) COLLATE NOCASE,
  RespTransSeqNum VARCHAR(20) COLLATE NOCASE,
  RespIntrnSeqNum VARCHAR(20) COLLATE NOCASE,
  RespTroutID VARCHAR(20) COLLATE NOCASE,
  RespMsg VARCHAR(255) COLLATE NOCASE,
  RespDate DATETIME,
  Status VARCHAR(1) COLLATE NOCASE
);

-- Views of the claims application: the recurring claims with their parent and child
-- claims, payers and patients, and the fields of the 1500 claim form for printing.
-- They use the database layer's registered functions (IIf, DateDiff, Format, Nz...).
CREATE VIEW ViewRecurringsStep1 AS SELECT
  R.ClaimID AS ParentClaimID, H.ChildClaimID, H.ClaimOrderNum, R.BeginDate, R.NextDate,
  R.NextClaim, R.TotalClaims,
  IIf(R.BuyEquipment=0 And R.NextClaim>8 And Active<>0,1,0) AS NotifyBuyEquip,
  IIf(((R.NextDate) IS NULL),-1,DateDiff('d',R.NextDate,Date())) AS OverDue, R.Active,
  R.BuyEquipment, R.RentOrPurchase, R.EquipCondition, R.InsulineDep,
  H.CreationDate AS ChildCreationDate
  FROM RecurringClaims AS R
  LEFT JOIN RecurringClaimsChilds AS H ON R.ClaimID=H.ParentClaimID;

CREATE VIEW ViewRecurringsStep2 AS SELECT
  V.*, C.ClaimNumber AS ParentClaimNumber, C.PayerID AS ParentPayerID,
  C.PatientID AS ParentPatientID, C.ClaimTotal AS ParentClaimTotal,
  C.CreationDate AS ParentCreationDate
  FROM ViewRecurringsStep1 AS V, Claims AS C
  WHERE C.ClaimID=V.ParentClaimID;

CREATE VIEW ViewRecurringsStep3 AS SELECT
  V.*, X.ClaimNumber AS ChildClaimNumber, X.PayerID AS ChildPayerID,
  X.PatientID AS ChildPatientID, X.ClaimTotal AS ChildClaimTotal, X.BatchID AS ChildBatchID,
  X.BatchNumber AS ChildBatchNumber, X.Status
  FROM ViewRecurringsStep2 AS V
  LEFT JOIN Claims AS X ON V.ChildClaimID=X.ClaimID;

CREATE VIEW ViewRecurringsStep4 AS SELECT
  C.*, P.PlanID AS ParentPayerName
  FROM ViewRecurringsStep3 AS C
  LEFT JOIN PayerInfo AS P ON C.ParentPayerID=P.PayerInfoID;

CREATE VIEW ViewRecurringsStep5 AS SELECT
  C.*, P.PlanID AS ChildPayerName
  FROM ViewRecurringsStep4 AS C
  LEFT JOIN PayerInfo AS P ON C.ChildPayerID=P.PayerInfoID;

CREATE VIEW ViewRecurringsStep6 AS SELECT
  C.*, M.FirstName||' '||M.LastName AS ParentPatientName
  FROM ViewRecurringsStep5 AS C
  LEFT JOIN Members AS M ON C.ParentPatientID=M.MemberID;

CREATE VIEW ViewRecurringsStep7 AS SELECT
  C.*, M.FirstName||' '||M.LastName AS ChildPatientName
  FROM ViewRecurringsStep6 AS C
  LEFT JOIN Members AS M ON C.ChildPatientID=M.MemberID;

CREATE VIEW ViewRecurrings AS SELECT
  V.*, IIf(((ChildPatientName) IS NULL),ParentPatientName,ChildPatientName) AS PatientName,
  IIf(((ChildPayerName) IS NULL),ParentPayerName,ChildPayerName) AS PayerName,
  IIf(((ChildCreationDate) IS NULL),ParentCreationDate,ChildCreationDate) AS CreationDate,
  IIf(((ChildClaimTotal) IS NULL),ParentClaimTotal,ChildClaimTotal) AS ClaimTotal
  FROM ViewRecurringsStep7 AS V;

CREATE VIEW ViewClaimReportsNPI AS SELECT
  IIf(C.FilingIndicator IN ('MA', 'MB'), 'X', '') AS InsurerTypeMB,
  IIf(C.FilingIndicator = 'MC', 'X', '') AS InsurerTypeMC,
  IIf(C.FilingIndicator = 'CH', 'X', '') AS InsurerTypeCH,
  IIf(C.FilingIndicator IN ('MA', 'MB', 'MC', 'CH'), '', 'X') AS InsurerTypeOther,
  IIf(C.InsuredPatientRelation = '18', INo.MemberNo, PNo.MemberNo) AS InsuredID,
  Nz(P.LastName, '') || ', ' || Nz(P.FirstName, '') || IIf(Nz(P.MiddleName, '') <> '', ', ' || P.MiddleName, '') AS PatientName,
  Format(P.BirthDate, 'dd') AS PatientBirthDay,
  Format(P.BirthDate, 'mm') AS PatientBirthMonth,
  Format(P.BirthDate, 'yyyy') AS PatientBirthYear,
  IIf(P.Sex = 'M', 'X', '') AS PatientSexM,
  IIf(P.Sex = 'F', 'X', '') AS PatientSexF,
  Nz(I.LastName, '') || ', ' || Nz(I.FirstName, '') || IIf(Nz(I.MiddleName, '') <> '', ', ' || I.MiddleName, '') AS InsuredName,
  Trim(Nz(P.AddressLine1, '') || ' ' || Nz(P.AddressLine2, '')) AS PatientAddress,
  P.City AS PatientCity,
  P.ZipCode AS PatientZipCode,
  P.State AS PatientState,
  Trim(Nz(I.AddressLine1, '') || ' ' || Nz(I.AddressLine2, '')) AS InsuredAddress,
  I.City AS InsuredCity,
  I.ZipCode AS InsuredZipCode,
  I.State AS InsuredState,
  IIf(C.InsuredPatientRelation = '18', 'X', '') AS InsuredPatientRelation18,
  IIf(C.InsuredPatientRelation = '01', 'X', '') AS InsuredPatientRelation01,
  IIf(C.InsuredPatientRelation = '19', 'X', '') AS InsuredPatientRelation19,
  IIf(C.InsuredPatientRelation IN ('18', '01', '19'), '', 'X') AS InsuredPatientRelationOther,
  IIf(C.CondRelAutoAccident <> 0, 'X', '') AS CondRelAutoAccident,
  IIf(C.CondRelEmployment <> 0, 'X', '') AS CondRelEmployment,
  IIf(C.CondRelOtherAccident <> 0 OR C.CondRelAnotherParty <> 0, 'X', '') AS CondRelOtherAccident,
  C.CondRelAutoAccidentState AS CondRelAutoAccidentState,
  INo.GroupNo AS InsuredGroupNumber,
  Format(I.BirthDate, 'dd') AS InsuredBirthDay,
  Format(I.BirthDate, 'mm') AS InsuredBirthMonth,
  Format(I.BirthDate, 'yyyy') AS InsuredBirthYear,
  PI.PlanID AS PlanID,
  (SELECT MIN(F.ServiceDateFrom) FROM ClaimsDetails AS F WHERE F.ClaimID = C.ClaimID) AS ClaimDate,
  Format(C.DateOfCurrent, 'dd') AS DateOfCurrentDay,
  Format(C.DateOfCurrent, 'mm') AS DateOfCurrentMonth,
  Format(C.DateOfCurrent, 'yyyy') AS DateOfCurrentYear,
  Format(C.SimiliarIllnessDate, 'dd') AS SimiliarIllnessDateDay,
  Format(C.SimiliarIllnessDate, 'mm') AS SimiliarIllnessDateMonth,
  Format(C.SimiliarIllnessDate, 'yyyy') AS SimiliarIllnessDateYear,
  Format(C.UnableToWorkStartDate, 'dd') AS UnableToWorkStartDateDay,
  Format(C.UnableToWorkStartDate, 'mm') AS UnableToWorkStartDateMonth,
  Format(C.UnableToWorkStartDate, 'yyyy') AS UnableToWorkStartDateYear,
  Format(C.UnableToWorkEndDate, 'dd') AS UnableToWorkEndDateDay,
  Format(C.UnableToWorkEndDate, 'mm') AS UnableToWorkEndDateMonth,
  Format(C.UnableToWorkEndDate, 'yyyy') AS UnableToWorkEndDateYear,
  IIf(C.ReferringProviderID > 0, RF.ETIN, OP.ETIN) AS RefProviderETIN,
  IIf(C.ReferringProviderID > 0,
      Trim(Nz(RF.FirstName, '') || IIf(Nz(RF.MiddleName, '') <> '', ' ' || RF.MiddleName, '') || ' ' || Nz(RF.LastName, '')),
      Trim(Nz(OP.FirstName, '') || IIf(Nz(OP.MiddleName, '') <> '', ' ' || OP.MiddleName, '') || ' ' || Nz(OP.LastName, ''))) AS RefProviderName,
  Format(C.HospitalizationStartDate, 'dd') AS HospitalizationStartDateDay,
  Format(C.HospitalizationStartDate, 'mm') AS HospitalizationStartDateMonth,
  Format(C.HospitalizationStartDate, 'yyyy') AS HospitalizationStartDateYear,
  Format(C.HospitalizationEndDate, 'dd') AS HospitalizationEndDateDay,
  Format(C.HospitalizationEndDate, 'mm') AS HospitalizationEndDateMonth,
  Format(C.HospitalizationEndDate, 'yyyy') AS HospitalizationEndDateYear,
  IIf(Nz((SELECT SUM(O.Charges) FROM ClaimsDetails AS O WHERE O.ClaimID = C.ClaimID AND O.OutsideFacilityID > 0), 0) > 0, 'X', '') AS OutSideLabYes,
  IIf(Nz((SELECT SUM(O.Charges) FROM ClaimsDetails AS O WHERE O.ClaimID = C.ClaimID AND O.OutsideFacilityID > 0), 0) > 0, '', 'X') AS OutSideLabNo,
  Nz((SELECT SUM(O.Charges) FROM ClaimsDetails AS O WHERE O.ClaimID = C.ClaimID AND O.OutsideFacilityID > 0), 0) AS OutSideLabCharges,
  C.DiagCode1 AS DiagCode1,
  C.DiagCode2 AS DiagCode2,
  C.DiagCode3 AS DiagCode3,
  C.DiagCode4 AS DiagCode4,
  IIf(Nz(C.DiagCode5, '') <> '', '5.| ' || C.DiagCode5, '') AS DiagCode5,
  IIf(Nz(C.DiagCode6, '') <> '', '6.| ' || C.DiagCode6, '') AS DiagCode6,
  IIf(Nz(C.DiagCode7, '') <> '', '7.| ' || C.DiagCode7, '') AS DiagCode7,
  IIf(Nz(C.DiagCode8, '') <> '', '8.| ' || C.DiagCode8, '') AS DiagCode8,
  C.MedicaidResubmitCode AS MedicaidResubmitCode,
  C.PriorAuthNumber AS PriorAuthNumber,
  BP.ETIN AS RenderingProviderEtin,
  IIf(BP.EtinType = '34', 'X', '') AS RenderingProviderEtinType34,
  IIf(BP.EtinType = '24', 'X', '') AS RenderingProviderEtinType24,
  C.ClaimNumber AS PatientAccountNumber,
  IIf(BP.MedicareAssignment = 'A', 'X', '') AS AcceptAssignmentYes,
  IIf(BP.MedicareAssignment = 'A', '', 'X') AS AcceptAssignmentNo,
  C.ClaimTotal AS TotalCharge,
  C.AmountPaid AS AmountPaid,
  Nz(C.ClaimTotal, 0) - Nz(C.AmountPaid, 0) AS BalanceDue,
  IIf(C.FilingIndicator IN ('MA', 'MB') AND C.Facility = '11',
      Nz(BP.AddressLine1, '') || ', ' || Nz(BP.AddressLine2, '') || ', ' || Nz(BP.City, '') || ', ' || Nz(BP.State, '') || ', ' || Nz(BP.ZipCode, ''),
      IIf(Nz(C.OtherFacilityType, '') <> '',
          Nz(C.OtherFacilityName, '') || ', ' || Nz(C.OtherFacilityAddress, '') || ', ' || Nz(C.OtherFacilityCity, '') || ', ' || Nz(C.OtherFacilityState, '') || ', ' || Nz(C.OtherFacilityZipCode, ''),
          '')) AS RenderingFacilityAddress,
  IIf(C.FilingIndicator IN ('MA', 'MB'), '', PP.ETIN) AS BillingProviderETIN,
  Trim(Nz(BP.FirstName, '') || IIf(Nz(BP.MiddleName, '') <> '', ' ' || BP.MiddleName, '') || ' ' || Nz(BP.LastName, '')) AS BillingProviderName,
  Trim(Trim(Nz(BP.AddressLine1, '') || ' ' || Nz(BP.AddressLine2, '')) || ', ' || Nz(BP.City, '') || ', ' || Nz(BP.State, '') || ', ' || Nz(BP.ZipCode, '')) AS BillingProvAddress,
  IIf(I.Sex = 'M', 'X', '') AS InsuredSexM,
  IIf(I.Sex = 'F', 'X', '') AS InsuredSexF,
  C.ClaimID AS ClaimID,
  Format(L.ServiceDateFrom, 'dd') AS ServiceDateFromDay,
  Format(L.ServiceDateFrom, 'mm') AS ServiceDateFromMonth,
  Format(L.ServiceDateFrom, 'yy') AS ServiceDateFromYear,
  Format(L.ServiceDateTo, 'dd') AS ServiceDateToDay,
  Format(L.ServiceDateTo, 'mm') AS ServiceDateToMonth,
  Format(L.ServiceDateTo, 'yy') AS ServiceDateToYear,
  L.PlaceOfService AS PlaceOfService,
  L.ProcedureCode AS ProcedureCode,
  Trim(Nz(L.ProcedureModifier1, '') || '  ' || Nz(L.ProcedureModifier2, '') || '  ' || Nz(L.ProcedureModifier3, '') || '  ' || Nz(L.ProcedureModifier4, '')) AS ProcedureModifiers,
  Trim(Nz(L.DiagnosisCodeID, '') || Nz(L.DiagnosisCodeID2, '') || Nz(L.DiagnosisCodeID3, '') || Nz(L.DiagnosisCodeID4, '')) AS DiagnosisCodeID,
  L.Charges AS Charges,
  L.DaysOrUnits AS DaysOrUnits,
  IIf(L.FamilyPlan <> 0, 'X', '') AS FamilyPlan,
  IIf(L.Emergency <> 0, 'X', '') AS Emergency,
  IIf(C.CondRelAutoAccident <> 0, '', 'X') AS CondRelAutoAccidentNo,
  IIf(C.CondRelEmployment <> 0, '', 'X') AS CondRelEmploymentNo,
  IIf(C.CondRelOtherAccident <> 0 OR C.CondRelAnotherParty <> 0, '', 'X') AS CondRelOtherAccidentNo,
  L.ServiceType AS ServiceType,
  IIf(C.SecondaryPayerID > 0, 'X', '') AS OtherPlanYes,
  IIf(C.SecondaryPayerID > 0, '', 'X') AS OtherPlanNo,
  SPI.PlanID AS OtherPlanID,
  IIf(S.MemberID IS NULL, '', Nz(S.LastName, '') || ', ' || Nz(S.FirstName, '') || IIf(Nz(S.MiddleName, '') <> '', ', ' || S.MiddleName, '')) AS OtherInsuredName,
  SNo.GroupNo AS OtherInsuredGroupNumber,
  Format(S.BirthDate, 'dd') AS OtherInsuredBirthDay,
  Format(S.BirthDate, 'mm') AS OtherInsuredBirthMonth,
  Format(S.BirthDate, 'yyyy') AS OtherInsuredBirthYear,
  IIf(S.Sex = 'M', 'X', '') AS OtherInsuredSexM,
  IIf(S.Sex = 'F', 'X', '') AS OtherInsuredSexF,
  IIf(C.ReferringProviderID > 0, RF.NPINumber, OP.NPINumber) AS RefProviderNPI,
  Trim(Nz(RP.NPINumber, '')) AS ItemOrdProviderNPI,
  IIf(C.FilingIndicator IN ('MA', 'MB'), '', Trim(Nz(RP.EtinType, ''))) AS ItemOrdProviderETINType,
  IIf(C.FilingIndicator IN ('MA', 'MB'), '', Trim(Nz(RP.ETIN, ''))) AS ItemOrdProviderETIN,
  IIf(Len(OFac.PrimaryID) = 10, OFac.PrimaryID, '') AS RenderingFacilityNPI,
  IIf(Nz(OFac.SecondaryID, '') <> '', Nz(OFac.SecondaryIDQual, '') || ', ' || OFac.SecondaryID,
      IIf(Len(OFac.PrimaryID) <> 10, OFac.PrimaryID, '')) AS RenderingFacilityID,
  PP.NPINumber AS BillingProviderNPI,
  L.LineID AS LineID,
  Trim(Nz(PE.AccountName, '') || Chr(13) || Chr(10)
       || IIf(Nz(PE.AddressLine1, '') <> '', PE.AddressLine1 || Chr(13) || Chr(10), '')
       || IIf(Nz(PE.AddressLine2, '') <> '', PE.AddressLine2 || Chr(13) || Chr(10), '')
       || IIf(UCase(Nz(PE.City, '')) = 'ALL' OR UCase(Nz(PE.State, '')) = 'XX', '',
              Nz(PE.City, '') || IIf(Nz(PE.State, '') <> '', ', ' || PE.State, '') || IIf(Nz(PE.Zip, '') <> '', ', ' || PE.Zip, ''))) AS PayerAddress
FROM Claims AS C
  INNER JOIN ClaimsDetails AS L ON L.ClaimID = C.ClaimID
  LEFT JOIN Members AS I ON I.MemberID = C.InsuredID
  LEFT JOIN Members AS P ON P.MemberID = C.PatientID
  LEFT JOIN Members AS S ON S.MemberID = C.SecondaryInsuredID
  LEFT JOIN MasterProviders AS RP ON RP.ProviderID = C.RenderingProviderID
  LEFT JOIN MasterProviders AS BP ON BP.ProviderID = C.BillingProviderID
  LEFT JOIN MasterProviders AS RF ON RF.ProviderID = C.ReferringProviderID
  LEFT JOIN PayerInfo AS PI ON PI.PayerInfoID = C.PayerID
  LEFT JOIN PayerInfo AS SPI ON SPI.PayerInfoID = C.SecondaryPayerID
  LEFT JOIN MasterProviders AS PP ON PP.ProviderID = PI.ProviderID
  LEFT JOIN Entities AS PE ON PE.EntityID = PI.PayerID
  LEFT JOIN MemberNoXPayers AS PNo ON PNo.MemberID = C.PatientID AND PNo.PayerID = PI.PayerID
  LEFT JOIN MemberNoXPayers AS INo ON INo.MemberID = C.InsuredID AND INo.PayerID = PI.PayerID
  LEFT JOIN MemberNoXPayers AS SNo ON SNo.MemberID = C.SecondaryInsuredID AND SNo.PayerID = SPI.PayerID
  LEFT JOIN ClaimsDetails AS L1 ON L1.ClaimID = C.ClaimID AND L1.LineID = 1
  LEFT JOIN MasterProviders AS OP ON OP.ProviderID = L1.OrderingProviderID
  LEFT JOIN OutsideFacilities AS OFac ON OFac.OutsideFacilityID = C.OtherFacilityID
ORDER BY L.LineID;

-- ICD-10-CM diagnosis codes as X12 carries them: up to seven characters, no dot.
CREATE TABLE Codes_ICD10 (
  [Code] VARCHAR(7) COLLATE NOCASE,
  [Description] VARCHAR(255) COLLATE NOCASE
);
