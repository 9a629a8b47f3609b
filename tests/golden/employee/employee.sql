SET NAMES UTF8;
COMMENT ON DOMAIN ADDRESSLINE IS 'One line of a postal address';
COMMENT ON TABLE DEPARTMENT IS 'Departments of the company';
COMMENT ON TABLE EMPLOYEE IS 'People who work here
One row per person';
COMMENT ON COLUMN EMPLOYEE.EMP_NO IS 'Employee number, from EMP_NO_GEN';
COMMENT ON COLUMN EMPLOYEE.FIRST_NAME IS 'Given name, as in the person''s passport';
COMMENT ON PROCEDURE ADD_EMP_PROJ IS 'Assigns an employee to a project';
COMMENT ON PARAMETER ADD_EMP_PROJ.EMP_NO IS 'Who';
COMMENT ON PARAMETER ADD_EMP_PROJ.PROJ_ID IS 'Which project';
COMMENT ON SEQUENCE EMP_NO_GEN IS 'Next employee number';